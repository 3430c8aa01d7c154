#!/usr/bin/env python3
"""The figures of a heating run under the lid, from its CSV table
(dravik-record --csv): the boiling temperature (the median of "T жидкости"
over the rows where 10 % to 80 % of the molecules are gas), the slopes of
the temperatures against the supplied energy while boiling, below (under
5 % gas) and above (over 90 % gas while the supply still runs), in K per U0
per molecule, and the latent heat per molecule: the rise of the potential
energy per molecule turned to gas plus k T for the work of lifting the lid.
The constants are the window's (k and U0)."""
import csv
import statistics
import sys

BOLTZMANN = 1.3806e-16
U0 = 2.7613e-14


def slope(xs, ys):
    if len(xs) < 3:
        return float("nan")
    mx, my = sum(xs) / len(xs), sum(ys) / len(ys)
    sxx = sum((x - mx) ** 2 for x in xs)
    return sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sxx if sxx > 0 else float("nan")


def figures(path):
    with open(path, newline="", encoding="utf-8") as f:
        rows = list(csv.reader(f))
    head = {name: i for i, name in enumerate(rows[0])}
    data = [[float(x) for x in row] for row in rows[1:]]
    col = lambda row, name: row[head[name]]
    n = col(data[0], "Кол-во жидкости") + col(data[0], "Кол-во газа")
    supply_end = max(col(r, "Подведенная E") for r in data) * 0.999
    gas = lambda r: col(r, "Кол-во газа") / n
    boiling = [r for r in data if 0.1 <= gas(r) <= 0.8]
    below = [r for r in data if gas(r) < 0.05]
    above = [r for r in data if gas(r) >= 0.9 and col(r, "Подведенная E") < supply_end]
    if not boiling:
        return f"{path}: no boiling stretch (10 % to 80 % gas) in {len(data)} rows"
    supplied = lambda part: [col(r, "Подведенная E") for r in part]
    boiling_t = statistics.median(col(r, "T жидкости") for r in boiling)
    lift = slope([gas(r) for r in boiling], [col(r, "Потенциальная E") for r in boiling])
    latent = lift + boiling_t * BOLTZMANN / U0
    return (
        f"{path}: {n:.0f} molecules, {len(boiling)} boiling rows, supplied "
        f"{min(supplied(boiling)):.3f} to {max(supplied(boiling)):.3f} U0; boiling T {boiling_t:.1f} K; "
        f"slopes, K per U0: T жидкости while boiling {slope(supplied(boiling), [col(r, 'T жидкости') for r in boiling]):.1f}, "
        f"Температура while boiling {slope(supplied(boiling), [col(r, 'Температура') for r in boiling]):.1f}, "
        f"below {slope(supplied(below), [col(r, 'Температура') for r in below]):.1f} ({len(below)} rows), "
        f"above {slope(supplied(above), [col(r, 'Температура') for r in above]):.1f} ({len(above)} rows); "
        f"potential energy per molecule turned to gas {lift:.3f} U0; latent heat {latent:.3f} U0"
    )


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: boiling_figures.py RUN.csv...")
    for path in sys.argv[1:]:
        print(figures(path))

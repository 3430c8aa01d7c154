// dravik_plot_bench: reading two columns of a run-record file and a whole
// plot build over it.
//
//   dravik_plot_bench [rows]      (default 1 000 000 rows, 150 MB)
//
// Writes the file into a fresh temporary folder, times the read of two
// columns (open, row count, two columns, close) and the whole BuildPlot, each
// the best of five runs after a first one, with the file in the page cache,
// prints one line and removes the file.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "plot/PlotBuilder.h"
#include "plot/RunRecord.h"

namespace {

using namespace DravikPlot;
using Clock = std::chrono::steady_clock;

void WriteRecordFile(const std::string& path, long rows) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) {
    std::perror(path.c_str());
    std::exit(1);
  }
  std::vector<std::uint8_t> row(RowBytes);
  for (long r = 0; r < rows; ++r) {
    const long double t = r * 1e-3L;
    for (int c = 0; c < RecordColumns; ++c) {
      // A slow wave per column: the polyline crosses the picture many times.
      const long double v = c == 0 ? t : std::sin(t * (c + 1)) * (c + 1) + 0.001L * r;
      const auto b = EncodeExtended(v);
      std::copy(b.begin(), b.end(), row.begin() + c * ValueBytes);
    }
    if (std::fwrite(row.data(), 1, row.size(), out) != row.size()) {
      std::perror(path.c_str());
      std::exit(1);
    }
  }
  // On disk before the timing starts, so that no write-back competes with it.
  std::fflush(out);
  ::fsync(::fileno(out));
  std::fclose(out);
}

template <class F>
double BestSeconds(int runs, F&& f) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    f();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
  std::string dir = (std::filesystem::temp_directory_path() / "dravik-plot-bench-XXXXXX").string();
  if (::mkdtemp(dir.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string path = dir + "/run.dat";
  WriteRecordFile(path, rows);

  long double checksum = 0;
  auto read = [&] {
    TRecordFile file;
    file.Open(path);
    const std::int32_t n = file.RowCount();
    std::vector<long double> x(std::size_t(n) + 1), y(std::size_t(n) + 1);
    file.ReadRecordColumn(0, n, x);
    file.ReadRecordColumn(5, n, y);
    file.Close();
    checksum += x[std::size_t(n)] + y[std::size_t(n)];
  };
  TPlotView view;
  auto build = [&] { BuildPlot(path, TPlotOptions{0, 5, 0, 0, 0, 0}, ',', 0xFFF0F0F0u, view); };

  // The first calls also pay for the page faults of fresh column arrays;
  // later ones reuse memory the allocator kept, as a second build in the
  // window does.
  const double firstRead = BestSeconds(1, read);
  const double firstBuild = BestSeconds(1, build);
  const double readSeconds = BestSeconds(5, read);
  const double buildSeconds = BestSeconds(5, build);
  const auto blue = std::count(view.Pixels.begin(), view.Pixels.end(), 0xFF0000FFu);

  std::filesystem::remove_all(dir);
  std::printf("bench plot rows=%ld read_s=%.4f build_s=%.4f first_read_s=%.4f first_build_s=%.4f\n",
              rows, readSeconds, buildSeconds, firstRead, firstBuild);
  std::fflush(stdout);
  std::fprintf(stderr, "(checksum %Lg, %ld blue pixels)\n", checksum, long(blue));
  return 0;
}

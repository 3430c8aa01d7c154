// Pictures of the window, painted in code: the button glyphs (each with a
// normal and a greyed form), the window icon and the logo.
#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include "base/WindowRoles.h"

namespace DravikApp {

/// Side of a button glyph in pixels.
inline constexpr int GlyphSize = 18;

QIcon TickGlyph();      ///< green tick: "Старт" and the kind bkYes
QIcon NoGlyph();        ///< red crossed-out circle: "Пауза" and bkNo
QIcon CancelGlyph();    ///< red cross: bkCancel
QIcon RetryGlyph();     ///< one blue turning arrow: bkRetry
QIcon DefaultsGlyph();  ///< two green circular arrows: "По умолчанию"
QIcon PlotGlyph();      ///< a small chart: "Построить"

/// The standard glyph of a button kind.
QIcon KindGlyph(DravikBase::TBitBtnKind kind);

/// 32 by 32, drawn in 16 colours.
QIcon WindowIcon();
/// The window icon's drawing at `side` by `side` pixels, smoothed: the
/// program's icon in the desktop's sizes.
QImage WindowIconImage(int side);

/// 300 by 162 on a transparent background: molecules of a liquid drop and a
/// few escaping as gas, with the program's name.
QPixmap LogoPicture();

}  // namespace DravikApp

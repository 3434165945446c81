// A window's own picture as its background on the X server.
//
// The server shows a newly mapped window with its background until the program paints it,
// and a program busy with other work (a splash screen while the program starts) paints it
// only when it next reads its events. A window whose native background is its own painted
// picture shows painted from the moment the server maps it, and again whenever a part of it
// comes back into view before the program repaints.
#pragma once

class QImage;
class QWidget;

namespace platform {

// Makes `picture` the background of `window`'s native window (made, on a 24- or 32-bit
// visual). False off X11 and on visuals whose pixel layout is not the 32-bit one.
bool SetX11Backdrop(QWidget* window, const QImage& picture);
// Puts the plain background (none) back and frees the picture on the server.
void ClearX11Backdrop(QWidget* window);

}  // namespace platform

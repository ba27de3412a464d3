#pragma once

#include <QByteArray>
#include <QSize>

#include <libwmf/types.h>

// A libwmf device of our own that writes the played metafile as SVG. libwmf's own SVG device
// rounds every colour to the nearest SVG colour name and copies text bytes into the XML as they
// stand, so that Windows-1251 text makes the whole document unreadable; this one writes exact
// colours, text decoded from Windows-1251 and bitmaps inline as PNG.
//
// Give wmfSvgDevice as wmfAPI_Options::function to wmf_api_create, scan the metafile, call
// startWmfSvg with the scanned bounds, then wmf_play: the SVG, of the given size, is in *out.
void wmfSvgDevice(wmfAPI* api);
void startWmfSvg(wmfAPI* api, QByteArray* out, const wmfD_Rect& bounds, QSize size);

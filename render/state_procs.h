// The default state procedures of the port procedure table: they set and
// read fields of the current port and keep the DC's pen, brush, colours, raster
// mode and text alignment in step. Pens and brushes are remade lazily:
// PreparePenAndFill rebuilds both before each shape, text or image.
//
// Every procedure does nothing without a current port; the GDI calls are
// skipped when the port has no DC.
#pragma once

#include <cstdint>

#include "render/draw_port.h"
#include "render/port_procs.h"

void PortResetState();                                                                          // 1
void PortSetPenPatternAndColors(const uint8_t* bits, const ColorStruct* fore, const ColorStruct* back); // 2
void PortSetPenPatternIndexAndColors(int16_t index, const ColorStruct* fore, const ColorStruct* back); // 3
void PortSetFillPatternAndColors(const uint8_t* bits, const ColorStruct* fore, const ColorStruct* back); // 4
void PortSetFillPatternIndexAndColors(int16_t index, const ColorStruct* fore, const ColorStruct* back); // 5
void PortSetPenSize(Fixed width, Fixed height);                                                 // 6
void PortSetPenMode(int16_t mode);                                                              // 7
void PortSetDashOn(uint8_t on);                                                                 // 8
void PortSetDashPhase(int32_t phase);                                                           // 9
void PortSetDashRecord(const DashRecord* dash);                                                 // 10
void PortSetArrowsOn(uint8_t on);                                                               // 11
void PortSetArrowEnds(int16_t ends);                                                            // 12
void PortSetLineArrows(const ArrowRecord* arrows);                                              // 13
void PortSetArcArrows(const ArcArrowSetting* setting);                                          // 14
void PortSetRotationOn(uint8_t on);                                                             // 15
void PortSetRotation(TransformMatrix matrix);                                                   // 16
void PortSetTextFont(int16_t font);                                                             // 17, 64
void PortSetTextSize(int16_t size);                                                             // 18
void PortSetTextFace(int16_t face);                                                             // 19
void PortSetTextAlign(int16_t code);                                                            // 20
void PortSetDefaultText();                                                                      // 21
void PortSetDC(HDC dc);                                                                         // 22
void PortSetDeviceKind(int16_t kind);                                                           // 23
int16_t PortGetDeviceKind();                                                                    // 24
void PortSetPortType(int16_t type);                                                             // 25
int16_t PortGetPortType();                                                                      // 26
void PortSetScale(Fixed sx, Fixed sy);                                                          // 27
void PortGetScale(Fixed* h, Fixed* v);                                                          // 28
void PortMoveTo(const LongPt* point);                                                           // 29
void PortGetPen(LongPt* point);                                                                 // 30
void PortSetOrigin(const LongPt* point);                                                        // 31
void PortGetOrigin(LongPt* point);                                                              // 32
void PortLineTo(const LongPt* point);                                                           // 33
void PortSetFontNumber(int16_t font);                                                           // 64
void PortSetForeColor(const ColorStruct* color);                                                // 65
void PortSetBackColor(const ColorStruct* color);                                                // 66
void PortSetColors(const ColorStruct* fore, const ColorStruct* back);                           // 67
void PortSetPenPatternBits(const uint8_t* bits);                                                // 68
void PortSetPenPatternIndex(int16_t index);                                                     // 69
void PortSetFillPatternBits(const uint8_t* bits);                                               // 70
void PortSetFillPatternIndex(int16_t index);                                                    // 71
void PortSetTextScale(Fixed sx, Fixed sy);                                                      // 76
void PortSetFillRule(int16_t rule);                                                             // 77
void PortSetAuxLong(int32_t value);                                                             // 78
void PortNullQuery1();                                                                          // 79
void PortNullQuery2();                                                                          // 80
void PortSetLineCap(int16_t cap);                                                               // 81
void PortSetLineJoin(int16_t join);                                                             // 82
void PortMakePen(PortPattern* pattern, const Fixed* width, const Fixed* height, const ColorStruct* fore,
                 const ColorStruct* back);                                                      // 88
void PortMakeBrush(PortPattern* pattern, const ColorStruct* fore, const ColorStruct* back);   // 89

// The raster-2 code slot 7 selects for a pen mode, or a value below 1 when the
// DC keeps its code (the source modes 0..7, and modes outside 0..15).
int16_t PenModeRasterCode(int16_t mode, int16_t portType);
// The SetTextAlign flags of a slot-20 code, or -1 for a code with none.
int16_t TextAlignFlags(int16_t code);
// Pattern bits all 0xFF: kind 1; all 0x00: kind 2; else kind 0.
int16_t ClassifyPatternBits(const uint8_t* bits);

// Rebuilds the current port's pen (slot 88) and brush (slot 89).
void PreparePenAndFill();
// The 8 bytes of pattern `index`; out unchanged when it has none.
void GetPatternBits(uint8_t* out, int16_t index);
// Calls slot 87 of the live table.
void PortDrawBits(const PaintObjectData* image, const RECT* source, const RECT* dest, int16_t mode);

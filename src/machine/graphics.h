// The 640x480, 16-colour screen and the BGI-style operations the program draws with.
//
// The framebuffer holds palette indices 0 to 15; colour is given to them only when a
// backend shows the picture. Every operation clips at the screen edges and does nothing
// when nothing is left. Coordinates are inclusive: Bar (0, 0, 9, 9) fills 10 by 10 pixels.
// Text is drawn with its top-left corner at the given point and paints glyph pixels only.
#pragma once

#include <cstdint>
#include <string_view>

constexpr int ScreenWidth = 640;
constexpr int ScreenHeight = 480;

// Driver, mode and result codes in the graphics library's numbering.
constexpr int16_t DetectDriver = 0;
constexpr int16_t CgaDriver = 1;
constexpr int16_t EgaDriver = 3;
constexpr int16_t Ega64Driver = 4;
constexpr int16_t VgaDriver = 9;
constexpr int16_t VgaHiMode = 2;
constexpr int16_t CgaHiMode = 4;

constexpr int16_t GrOk = 0;
constexpr int16_t GrNotDetected = -2;
constexpr int16_t GrFileNotFound = -3;
constexpr int16_t GrInvalidDriver = -4;
constexpr int16_t GrInvalidMode = -10;
constexpr int16_t GrInvalidFont = -13;

constexpr int16_t DefaultFont = 0;
constexpr int16_t SmallFont = 2;
constexpr int16_t GothicFont = 4;

constexpr int16_t EmptyFill = 0;
constexpr int16_t SolidFill = 1;
constexpr int16_t NormalPut = 0;

// Adapter detection: always a VGA in 640x480 with 16 colours.
void DetectGraph(int16_t& driver, int16_t& mode);
// The display driver and the stroked fonts are part of the program image; these make
// them known and return the driver or font number, or a negative code on failure (also
// left for GraphResult).
int16_t RegisterBGIdriver();
int16_t RegisterBGIfont(int16_t font);
// Starts the graphics on the backend's display, clearing the screen and the drawing state.
// Only the VGA driver in its 640x480 mode (asked for or detected) can start: another
// driver of the library's numbering has no file to be found (GrFileNotFound), an unknown
// one is GrInvalidDriver, another VGA mode GrInvalidMode, a display that cannot open
// GrNotDetected. The outcome is left for GraphResult.
void InitGraph(int16_t driver, int16_t mode, std::string_view driverPath);
// The result of the last operation that sets one, cleared by reading it.
int16_t GraphResult();
std::string_view GraphErrorMsg(int16_t code);
void CloseGraph();

void SetColor(uint8_t colour);
uint8_t GetColor();
// The empty fill paints colour 0; every other style is drawn solid. A user pattern paints
// its 1 bits in the fill colour and its 0 bits in colour 0, laid on the screen's 8x8 grid.
void SetFillStyle(int16_t pattern, uint8_t colour);
void SetFillPattern(const uint8_t (&pattern)[8], uint8_t colour);
// Font 0, 2 or 4; any other leaves the font as it was and sets GrInvalidFont. Text is
// always horizontal at the normal size.
void SetTextStyle(int16_t font, int16_t direction, int16_t charSize);
int16_t CurrentFont();

void PutPixel(int x, int y, uint8_t colour);
uint8_t GetPixel(int x, int y);  // 0 outside the screen
// A filled rectangle in the current fill, both corners included, no outline.
void Bar(int x1, int y1, int x2, int y2);
// A one-pixel line in the current colour with both end points drawn.
void Line(int x1, int y1, int x2, int y2);
// A disc of the given radius filled with the current fill and outlined in the current
// colour. The program draws full slices only (0 to 360 degrees); other angles draw the
// same full disc.
void PieSlice(int x, int y, int startAngle, int endAngle, int radius);
// The text in the current font and colour with its top-left corner at (x, y). Its printable
// characters are the screen's words (machine/visible_text.h).
void OutTextXY(int x, int y, std::string_view text);
// Draws as OutTextXY does, for a mark that is no word on the screen (the entry field's
// cursor): it paints over the words under it, and is never read as one.
void OutMarkXY(int x, int y, std::string_view text);

// Images in our own format: a 16-bit width and height, then one byte per pixel.
uint32_t ImageSize(int x1, int y1, int x2, int y2);
void GetImage(int x1, int y1, int x2, int y2, uint8_t* image);
// The put replaces every pixel of the rectangle that lies on the screen: the normal put,
// whatever op says.
void PutImage(int x, int y, const uint8_t* image, int16_t op);

// For the backends: the framebuffer rows, top to bottom, and a number that changes
// whenever a pixel may have changed.
const uint8_t* FramebufferPixels();
uint32_t FramebufferGeneration();
// Clears the screen to colour 0 and the drawing state to its start values.
void ResetGraphicsState();

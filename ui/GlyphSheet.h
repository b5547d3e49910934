// The glyph sheet on screen, the Preview window's editing surface: the
// table's glyphs drawn as the preview picture draws them, tile by tile.
#pragma once

#include "preview/Picture.h"
#include "writer/Reader.h"

#include <QAbstractScrollArea>
#include <QImage>

#include <functional>
#include <memory>
#include <vector>

// A picture as a Qt image, pixel for pixel.
QImage ToImage(const fc::Picture& picture);

// The glyph sheet on screen: every glyph of the table magnified in its box,
// with its code above it, as the picture draws each one, placed in as many
// columns as the width holds; it scrolls only down.
class GlyphSheet : public QAbstractScrollArea {
public:
    explicit GlyphSheet(QWidget* parent = nullptr);

    void SetTable(std::shared_ptr<const fc::DecodedTable> table);
    void SetMagnification(int magnification);
    int Magnification() const { return magnification_; }
    // The layout: columns, the tiles' size and where glyph k's tile starts
    // (its code label's top left), in sheet coordinates.
    int Columns() const { return columns_; }
    QSize TileSize() const { return tile_; }
    QPoint TileAt(int k) const;
    // The sheet's height for its present width.
    int SheetHeight() const;
    // Tiles drawn since the table or the magnification last changed.
    int TilesDrawn() const { return drawn_; }

    // ---- where the pixels are (in the viewport's coordinates) ----
    // The glyph whose tile holds the point, or -1.
    int GlyphAt(QPoint point) const;
    // The pixel of glyph k at the point, counted from its box's top left
    // (outside the glyph when the point is).
    QPoint PixelAt(int k, QPoint point) const;
    // Where pixel (x, y) of glyph k is drawn.
    QRect PixelRect(int k, int x, int y) const;
    // Scrolls the least that shows glyph k's tile whole.
    void ShowGlyph(int k);

    // The cursor's pixel, marked on the sheet (-1: none).
    void SetCursorMark(int glyph, int x, int y);
    // Told of the mouse and the keys; the window decides what they do.
    std::function<void(QMouseEvent*)> MousePressed, MouseMoved, MouseReleased;
    std::function<void()> PointerLeft;
    std::function<bool(QKeyEvent*)> KeyPressed;  // true when handled

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void Relayout();
    const QImage& Tile(int k);
    int Top() const;

    std::shared_ptr<const fc::DecodedTable> table_;
    int magnification_ = 4;
    int margin_ = 8;  // the picture's margin, found from a drawn tile
    int boxTop_ = 12;  // where a glyph's box starts in its tile, found from a drawn tile
    int cursorGlyph_ = -1, cursorX_ = 0, cursorY_ = 0;
    QSize tile_;
    int columns_ = 1;
    std::vector<QImage> tiles_;  // by glyph, null until drawn
    int drawn_ = 0;
};

// The preview grid's cells: what each shows while a glyph set is measured
// and converted. Its visible size is the cell; marks written outside it
// are kept but never shown.
#pragma once

#include <cstdint>
#include <vector>

namespace fc {

// Empty and Ink have the values of a blank and an inked bitmap pixel, so a
// scanned bitmap row can be copied onto the preview as it stands.
enum class Mark : std::uint8_t {
    Empty = 0,  // a scanned blank pixel or a cleared cell (white)
    Ink = 1,  // an ink pixel (black)
    Unscanned = 2,  // part of the cell not scanned yet (button face)
};

class PreviewMap {
public:
    int Cols() const { return cols_; }
    int Rows() const { return rows_; }
    void SetVisibleSize(int cols, int rows)
    {
        cols_ = cols;
        rows_ = rows;
    }
    Mark At(int col, int row) const;
    void Set(int col, int row, Mark mark);
    // Sets every cell of the cols x rows area from (0, 0).
    void Fill(int cols, int rows, Mark mark);

private:
    void Reserve(int cols, int rows);

    int cols_ = 0;
    int rows_ = 0;
    int stride_ = 0;
    int storedRows_ = 0;
    std::vector<Mark> marks_;
};

}  // namespace fc

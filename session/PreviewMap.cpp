/*
 * Stores marks row by row in one array that grows on demand. Set and Fill first call Reserve,
 * while At reads without growing and gives Empty outside the stored area.
 */
#include "session/PreviewMap.h"

#include <algorithm>

namespace fc {

Mark PreviewMap::At(int col, int row) const
{
    if (col < 0 || row < 0 || col >= stride_ || row >= storedRows_) return Mark::Empty;
    return marks_[static_cast<std::size_t>(row) * stride_ + col];
}

void PreviewMap::Set(int col, int row, Mark mark)
{
    if (col < 0 || row < 0) return;
    Reserve(col + 1, row + 1);
    marks_[static_cast<std::size_t>(row) * stride_ + col] = mark;
}

void PreviewMap::Reserve(int cols, int rows)
{
    if (cols <= stride_ && rows <= storedRows_) return;
    // Neither side shrinks: with 10 x 4 stored, asking for 3 x 9 gives 10 x 9. A wider stride
    // moves the start of each row, so the old rows are copied one by one.
    const int newStride = std::max(stride_, cols);
    const int newRows = std::max(storedRows_, rows);
    std::vector<Mark> grown(static_cast<std::size_t>(newStride) * newRows, Mark::Empty);
    for (int r = 0; r < storedRows_; ++r)
        std::copy_n(marks_.begin() + static_cast<std::ptrdiff_t>(r) * stride_, stride_,
                    grown.begin() + static_cast<std::ptrdiff_t>(r) * newStride);
    marks_ = std::move(grown);
    stride_ = newStride;
    storedRows_ = newRows;
}

void PreviewMap::Fill(int cols, int rows, Mark mark)
{
    if (cols <= 0 || rows <= 0) return;
    Reserve(cols, rows);
    // The stride can be wider than cols, so the marks to the right stay as they are.
    for (int r = 0; r < rows; ++r) std::fill_n(marks_.begin() + static_cast<std::ptrdiff_t>(r) * stride_, cols, mark);
}

}  // namespace fc

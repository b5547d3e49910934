// Sizes too large for their font and the one message every front end gives
// for them: the size line's words, then the largest size that fits.
#pragma once

#include <string>
#include <vector>

namespace fc::test {

struct SizeMessageCase {
    std::string name;
    std::string fontFile;
    std::string size;
    std::string range;  // empty: the default range
    int dpi = 96;
    std::string message;
};

inline std::vector<SizeMessageCase> SizeMessageCases()
{
    const std::string dejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const std::string tall = std::string(FC_TEST_FONTS) + "/tall.bdf";
    const std::string head = "Font size is too large, maximum pixels is 50 x 50";
    return {
        // 40 points is a 53-pixel em: the ink of the range spans more than 50 rows.
        {"Points", dejaVu, "40", "", 96, head + ": the largest size that fits is 36 points at 96 dpi"},
        {"PointsAtAnotherDpi", dejaVu, "30", "", 200, head + ": the largest size that fits is 17 points at 200 dpi"},
        // A bitmap font's one strike: there is no smaller size to name.
        {"BitmapStrike", tall, "36", "73", 96, head + ": no smaller size of this font fits"},
    };
}

}  // namespace fc::test

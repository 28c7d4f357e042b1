#include "text/screen_code_unicode.h"

namespace velmarine::text {

// Screen codes 0-127 of the upper-case/graphics set.
// The one-eighth lines stand for the C64's two-pixel lines: of the two
// eighths a line covers, the one nearer the cell's edge names it (the
// middle lines have their box-drawing twins), as Unicode's mapping of the
// Commodore sets does.
const std::array<char32_t, 128> kUpperCaseSetCodePoints = {
    // 0-31: @, A-Z, [, pound, ], up arrow, left arrow
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O', U'P', U'Q', U'R',
    U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\u00A3', U']', U'\u2191', U'\u2190',
    // 32-63: blank, signs and digits as in ASCII
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/', U'0', U'1', U'2',
    U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    // 64-79
    U'\u2500',      // 64 horizontal line, rows 3-4
    U'\u2660',      // 65 spade
    U'\U0001FB72',  // 66 vertical line, columns 3-4
    U'\U0001FB78',  // 67 horizontal line, rows 3-4
    U'\U0001FB77',  // 68 horizontal line, rows 2-3
    U'\U0001FB76',  // 69 horizontal line, rows 1-2
    U'\U0001FB7A',  // 70 horizontal line, rows 4-5
    U'\U0001FB71',  // 71 vertical line, columns 2-3
    U'\U0001FB74',  // 72 vertical line, columns 4-5
    U'\u256E',      // 73 rounded corner, down and left
    U'\u2570',      // 74 rounded corner, up and right
    U'\u256F',      // 75 rounded corner, up and left
    U'\U0001FB7C',  // 76 left and lower edge
    U'\u2572',      // 77 diagonal, upper left to lower right
    U'\u2571',      // 78 diagonal, upper right to lower left
    U'\U0001FB7D',  // 79 left and upper edge
    // 80-95
    U'\U0001FB7E',  // 80 right and upper edge
    U'\u25CF',      // 81 ball
    U'\U0001FB7B',  // 82 horizontal line, rows 5-6
    U'\u2665',      // 83 heart
    U'\U0001FB70',  // 84 vertical line, columns 1-2
    U'\u256D',      // 85 rounded corner, down and right
    U'\u2573',      // 86 diagonal cross
    U'\u25CB',      // 87 circle
    U'\u2663',      // 88 club
    U'\U0001FB75',  // 89 vertical line, columns 5-6
    U'\u2666',      // 90 diamond
    U'\u253C',      // 91 cross
    U'\U0001FB8C',  // 92 left half checkered
    U'\u2502',      // 93 vertical line, columns 3-4
    U'\u03C0',      // 94 pi
    U'\u25E5',      // 95 upper right triangle
    // 96-111
    U'\u00A0',      // 96 shifted blank
    U'\u258C',      // 97 left half block
    U'\u2584',      // 98 lower half block
    U'\u2594',      // 99 upper eighth
    U'\u2581',      // 100 lower eighth
    U'\u258F',      // 101 left eighth
    U'\U0001FB95',  // 102 checker board
    U'\u2595',      // 103 right eighth
    U'\U0001FB8F',  // 104 lower half checkered
    U'\u25E4',      // 105 upper left triangle
    U'\U0001FB87',  // 106 right quarter block
    U'\u251C',      // 107 tee, right
    U'\u2597',      // 108 lower right quadrant
    U'\u2514',      // 109 corner, up and right
    U'\u2510',      // 110 corner, down and left
    U'\u2582',      // 111 lower quarter block
    // 112-127
    U'\u250C',      // 112 corner, down and right
    U'\u2534',      // 113 tee, up
    U'\u252C',      // 114 tee, down
    U'\u2524',      // 115 tee, left
    U'\u258E',      // 116 left quarter block
    U'\u258D',      // 117 left three eighths block
    U'\U0001FB88',  // 118 right three eighths block
    U'\U0001FB82',  // 119 upper quarter block
    U'\U0001FB83',  // 120 upper three eighths block
    U'\u2583',      // 121 lower three eighths block
    U'\U0001FB7F',  // 122 right and lower edge
    U'\u2596',      // 123 lower left quadrant
    U'\u259D',      // 124 upper right quadrant
    U'\u2518',      // 125 corner, up and left
    U'\u2598',      // 126 upper left quadrant
    U'\u259A',      // 127 upper left and lower right quadrants
};

// Screen codes 0-127 of the lower/upper-case set: lower-case letters at 1-26,
// capitals at 65-90, and five graphics of its own.
const std::array<char32_t, 128> kLowerCaseSetCodePoints = {
    U'@',          U'a',      U'b',      U'c',      U'd',          U'e',          U'f',          U'g',
    U'h',          U'i',      U'j',      U'k',      U'l',          U'm',          U'n',          U'o',
    U'p',          U'q',      U'r',      U's',      U't',          U'u',          U'v',          U'w',
    U'x',          U'y',      U'z',      U'[',      U'\u00A3',     U']',          U'\u2191',     U'\u2190',
    U' ',          U'!',      U'"',      U'#',      U'$',          U'%',          U'&',          U'\'',
    U'(',          U')',      U'*',      U'+',      U',',          U'-',          U'.',          U'/',
    U'0',          U'1',      U'2',      U'3',      U'4',          U'5',          U'6',          U'7',
    U'8',          U'9',      U':',      U';',      U'<',          U'=',          U'>',          U'?',
    U'\u2500',     U'A',      U'B',      U'C',      U'D',          U'E',          U'F',          U'G',
    U'H',          U'I',      U'J',      U'K',      U'L',          U'M',          U'N',          U'O',
    U'P',          U'Q',      U'R',      U'S',      U'T',          U'U',          U'V',          U'W',
    U'X',          U'Y',      U'Z',
    U'\u253C',      // 91 cross
    U'\U0001FB8C',  // 92 left half checkered
    U'\u2502',      // 93 vertical line, columns 3-4
    U'\U0001FB96',  // 94 inverse checker board
    U'\U0001FB98',  // 95 diagonal fill, upper left to lower right
    U'\u00A0',     U'\u258C', U'\u2584', U'\u2594', U'\u2581',     U'\u258F',     U'\U0001FB95', U'\u2595',
    U'\U0001FB8F',
    U'\U0001FB99',  // 105 diagonal fill, upper right to lower left
    U'\U0001FB87', U'\u251C', U'\u2597', U'\u2514', U'\u2510',     U'\u2582',     U'\u250C',     U'\u2534',
    U'\u252C',     U'\u2524', U'\u258E', U'\u258D', U'\U0001FB88', U'\U0001FB82', U'\U0001FB83', U'\u2583',
    U'\u2713',  // 122 check mark
    U'\u2596',     U'\u259D', U'\u2518', U'\u2598', U'\u259A',
};

}  // namespace velmarine::text

#!/usr/bin/env python3
"""Generates src/pdf/standard_font_widths.cpp from Adobe Font Metrics files.

The metric-compatible URW base-35 fonts (Debian package fonts-urw-base35)
stand in for the Adobe originals:

  Helvetica*   <- NimbusSans-{Regular,Bold,Italic,BoldItalic}
  Times*       <- NimbusRoman-{Regular,Bold,Italic,BoldItalic}
  Symbol       <- StandardSymbolsPS
  ZapfDingbats <- D050000L

Helvetica and Times are laid out in WinAnsiEncoding; Symbol and ZapfDingbats
in their built-in encodings (the AFM's character codes).

Usage: tools/generate_standard_font_widths.py [AFM_DIR] > src/pdf/standard_font_widths.cpp
"""

import os
import sys

DEFAULT_AFM_DIR = "/usr/share/fonts/type1/urw-base35"

# WinAnsiEncoding, codes 32..255. None marks the codes the encoding leaves
# empty. 160 is the no-break space and 173 the soft hyphen, which PDF viewers
# draw with the space and hyphen glyphs.
WIN_ANSI = {
    32: "space", 33: "exclam", 34: "quotedbl", 35: "numbersign", 36: "dollar",
    37: "percent", 38: "ampersand", 39: "quotesingle", 40: "parenleft",
    41: "parenright", 42: "asterisk", 43: "plus", 44: "comma", 45: "hyphen",
    46: "period", 47: "slash", 48: "zero", 49: "one", 50: "two", 51: "three",
    52: "four", 53: "five", 54: "six", 55: "seven", 56: "eight", 57: "nine",
    58: "colon", 59: "semicolon", 60: "less", 61: "equal", 62: "greater",
    63: "question", 64: "at",
    91: "bracketleft", 92: "backslash", 93: "bracketright", 94: "asciicircum",
    95: "underscore", 96: "grave",
    123: "braceleft", 124: "bar", 125: "braceright", 126: "asciitilde",
    127: None,
    128: "Euro", 129: None, 130: "quotesinglbase", 131: "florin",
    132: "quotedblbase", 133: "ellipsis", 134: "dagger", 135: "daggerdbl",
    136: "circumflex", 137: "perthousand", 138: "Scaron", 139: "guilsinglleft",
    140: "OE", 141: None, 142: "Zcaron", 143: None,
    144: None, 145: "quoteleft", 146: "quoteright", 147: "quotedblleft",
    148: "quotedblright", 149: "bullet", 150: "endash", 151: "emdash",
    152: "tilde", 153: "trademark", 154: "scaron", 155: "guilsinglright",
    156: "oe", 157: None, 158: "zcaron", 159: "Ydieresis",
    160: "space", 161: "exclamdown", 162: "cent", 163: "sterling",
    164: "currency", 165: "yen", 166: "brokenbar", 167: "section",
    168: "dieresis", 169: "copyright", 170: "ordfeminine", 171: "guillemotleft",
    172: "logicalnot", 173: "hyphen", 174: "registered", 175: "macron",
    176: "degree", 177: "plusminus", 178: "twosuperior", 179: "threesuperior",
    180: "acute", 181: "mu", 182: "paragraph", 183: "periodcentered",
    184: "cedilla", 185: "onesuperior", 186: "ordmasculine",
    187: "guillemotright", 188: "onequarter", 189: "onehalf",
    190: "threequarters", 191: "questiondown",
    192: "Agrave", 193: "Aacute", 194: "Acircumflex", 195: "Atilde",
    196: "Adieresis", 197: "Aring", 198: "AE", 199: "Ccedilla",
    200: "Egrave", 201: "Eacute", 202: "Ecircumflex", 203: "Edieresis",
    204: "Igrave", 205: "Iacute", 206: "Icircumflex", 207: "Idieresis",
    208: "Eth", 209: "Ntilde", 210: "Ograve", 211: "Oacute",
    212: "Ocircumflex", 213: "Otilde", 214: "Odieresis", 215: "multiply",
    216: "Oslash", 217: "Ugrave", 218: "Uacute", 219: "Ucircumflex",
    220: "Udieresis", 221: "Yacute", 222: "Thorn", 223: "germandbls",
    224: "agrave", 225: "aacute", 226: "acircumflex", 227: "atilde",
    228: "adieresis", 229: "aring", 230: "ae", 231: "ccedilla",
    232: "egrave", 233: "eacute", 234: "ecircumflex", 235: "edieresis",
    236: "igrave", 237: "iacute", 238: "icircumflex", 239: "idieresis",
    240: "eth", 241: "ntilde", 242: "ograve", 243: "oacute",
    244: "ocircumflex", 245: "otilde", 246: "odieresis", 247: "divide",
    248: "oslash", 249: "ugrave", 250: "uacute", 251: "ucircumflex",
    252: "udieresis", 253: "yacute", 254: "thorn", 255: "ydieresis",
}
for _c in range(26):
    WIN_ANSI[65 + _c] = chr(65 + _c)
    WIN_ANSI[97 + _c] = chr(97 + _c)
assert sorted(WIN_ANSI) == list(range(32, 256))

# Width WinAnsiEncoding's empty codes get: viewers show them as a bullet.
EMPTY_WIN_ANSI_WIDTH = 350

# (C++ name, AFM file, layout)
FONTS = [
    ("kHelveticaWidths", "NimbusSans-Regular.afm", "winansi"),
    ("kHelveticaBoldWidths", "NimbusSans-Bold.afm", "winansi"),
    ("kHelveticaObliqueWidths", "NimbusSans-Italic.afm", "winansi"),
    ("kHelveticaBoldObliqueWidths", "NimbusSans-BoldItalic.afm", "winansi"),
    ("kTimesRomanWidths", "NimbusRoman-Regular.afm", "winansi"),
    ("kTimesBoldWidths", "NimbusRoman-Bold.afm", "winansi"),
    ("kTimesItalicWidths", "NimbusRoman-Italic.afm", "winansi"),
    ("kTimesBoldItalicWidths", "NimbusRoman-BoldItalic.afm", "winansi"),
    ("kSymbolWidths", "StandardSymbolsPS.afm", "builtin"),
    ("kZapfDingbatsWidths", "D050000L.afm", "builtin"),
]

# Where the URW fonts go beyond the Adobe originals, the Adobe metrics win.
# StandardSymbolsPS adds an Apple logo at code 128; Adobe's Symbol leaves
# that code empty.
BUILTIN_CODES_NOT_IN_ADOBE = {
    "StandardSymbolsPS.afm": {128},
}

# Codes 0..31 of the built-in encodings.
CONTROL_CODE_WIDTH = {
    "StandardSymbolsPS.afm": 250,
    "D050000L.afm": 0,
}


def read_afm(path):
    """Returns ({glyph name: width}, {code: width}) of an AFM file."""
    by_name = {}
    by_code = {}
    in_metrics = False
    with open(path, encoding="latin-1") as f:
        for line in f:
            line = line.strip()
            if line.startswith("StartCharMetrics"):
                in_metrics = True
                continue
            if line.startswith("EndCharMetrics"):
                break
            if not in_metrics or not line:
                continue
            fields = {}
            for part in line.split(";"):
                words = part.split()
                if len(words) >= 2:
                    fields[words[0]] = words[1]
            code = int(fields["C"])
            width = int(round(float(fields.get("WX", "0"))))
            name = fields.get("N")
            if name is not None:
                by_name[name] = width
            if code >= 0:
                by_code[code] = width
    return by_name, by_code


def win_ansi_widths(by_name, afm):
    widths = [by_name["space"]] * 32
    for code in range(32, 256):
        name = WIN_ANSI[code]
        if name is None:
            widths.append(EMPTY_WIN_ANSI_WIDTH)
        elif name in by_name:
            widths.append(by_name[name])
        else:
            sys.exit(f"{afm}: no glyph '{name}' for code {code}")
    return widths


def builtin_widths(by_code, afm):
    dropped = BUILTIN_CODES_NOT_IN_ADOBE.get(afm, set())
    widths = [CONTROL_CODE_WIDTH[afm]] * 32
    for code in range(32, 256):
        widths.append(0 if code in dropped else by_code.get(code, 0))
    return widths


def format_table(name, widths):
    assert len(widths) == 256
    assert all(-32768 <= w <= 32767 for w in widths)
    lines = [f"const std::array<std::int16_t, 256> {name} = {{{{"]
    for row in range(0, 256, 16):
        values = ", ".join(str(w) for w in widths[row:row + 16])
        lines.append(f"    {values},  // {row}")
    lines.append("}};")
    return "\n".join(lines)


def main():
    afm_dir = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_AFM_DIR
    out = [
        "// Generated by tools/generate_standard_font_widths.py from the URW base-35",
        "// AFM files (metric-compatible with the standard PDF fonts). Do not edit.",
        "",
        '#include "pdf/detail/standard_font_widths.h"',
        "",
        "namespace velmarine {",
        "",
    ]
    for name, afm, layout in FONTS:
        by_name, by_code = read_afm(os.path.join(afm_dir, afm))
        if layout == "winansi":
            widths = win_ansi_widths(by_name, afm)
        else:
            widths = builtin_widths(by_code, afm)
        out.append(f"// {afm}")
        out.append(format_table(name, widths))
        out.append("")
    out.append("}  // namespace velmarine")
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Prints the table of store/Cp1251Nearest.cpp: for each character that Windows-1251 cannot hold
but that has a near form in it, that form.

The near form of an accented letter is the letter without its marks (Unicode's compatibility
decomposition, the combining marks dropped); letters that decompose to nothing (ø, ł, ß, the
letters of Kazakh and Tatar) are given by hand below. Only the scripts that names of people in an
address book on a Russian desktop come in are looked at: Latin, Cyrillic, the punctuation of
General Punctuation and the full-width forms. Run it with the Python of the machine and paste its
output over the table when a letter is added."""

import unicodedata

CP = "cp1251"


def in_cp1251(text):
    try:
        text.encode(CP)
        return True
    except UnicodeEncodeError:
        return False


# Letters with no decomposition, and the few whose decomposition reads wrong.
BY_HAND = {
    "Æ": "AE", "æ": "ae", "Ð": "D", "ð": "d", "Ø": "O", "ø": "o", "Þ": "Th", "þ": "th", "ß": "ss",
    "Đ": "D", "đ": "d", "Ħ": "H", "ħ": "h", "ı": "i", "ĸ": "k", "Ŀ": "L", "ŀ": "l", "Ł": "L", "ł": "l",
    "Ŋ": "N", "ŋ": "n", "Œ": "OE", "œ": "oe", "Ŧ": "T", "ŧ": "t", "ƀ": "b", "Ɓ": "B", "Ƈ": "C",
    "ƈ": "c", "Ɗ": "D", "Ƒ": "F", "ƒ": "f", "Ɠ": "G", "Ɨ": "I", "Ƙ": "K", "ƙ": "k", "ƚ": "l",
    "Ɲ": "N", "ƞ": "n", "Ɵ": "O", "Ƥ": "P", "ƥ": "p", "Ƭ": "T", "ƭ": "t", "Ʈ": "T", "Ʋ": "V",
    "Ƴ": "Y", "ƴ": "y", "Ƶ": "Z", "ƶ": "z", "Ǝ": "E", "ǝ": "e", "Ə": "A", "ə": "a", "Ǥ": "G",
    "ǥ": "g", "Ȥ": "Z", "ȥ": "z", "ȴ": "l", "ȵ": "n", "ȶ": "t", "ȷ": "j", "Ⱥ": "A", "Ȼ": "C",
    "ȼ": "c", "Ⱦ": "T", "ȿ": "s", "ɀ": "z", "Ƀ": "B", "Ʉ": "U", "Ʌ": "V", "Ɇ": "E", "ɇ": "e",
    "Ɉ": "J", "ɉ": "j", "Ɍ": "R", "ɍ": "r", "Ɏ": "Y", "ɏ": "y",
    # The Ukrainian apostrophe, and the primes and hyphens that stand for Windows-1251's own.
    "ʼ": "'", "ʹ": "'", "ʻ": "'", "ʽ": "'", "´": "'", "ʺ": '"', "‐": "-", "‑": "-", "‒": "–", "―": "—", "′": "'", "″": '"',
    "⁄": "/", "⁃": "-",
    # Cyrillic letters of Kazakh, Tatar, Bashkir and Uzbek names as Russian spells them.
    "Ә": "А", "ә": "а", "Ғ": "Г", "ғ": "г", "Ҕ": "Г", "ҕ": "г", "Қ": "К", "қ": "к", "Ҡ": "К", "ҡ": "к",
    "Ҝ": "К", "ҝ": "к", "Ҟ": "К", "ҟ": "к", "Ӄ": "К", "ӄ": "к", "Ң": "Н", "ң": "н", "Ҥ": "Н", "ҥ": "н",
    "Ӈ": "Н", "ӈ": "н", "Ӊ": "Н", "ӊ": "н", "Ө": "О", "ө": "о", "Ұ": "У", "ұ": "у", "Ү": "У", "ү": "у",
    "Һ": "Х", "һ": "х", "Ҳ": "Х", "ҳ": "х", "Җ": "Ж", "җ": "ж", "Ҙ": "З", "ҙ": "з", "Ҫ": "С", "ҫ": "с",
    "Ҭ": "Т", "ҭ": "т", "Ӆ": "Л", "ӆ": "л", "Ӎ": "М", "ӎ": "м", "Ҷ": "Ч", "ҷ": "ч", "Ҹ": "Ч", "ҹ": "ч",
}

# Characters that show nothing: dropped without counting as a change of the name.
INVISIBLE = "\u200b\u200c\u200d\u2060\ufeff"

RANGES = [(0x00A0, 0x024F), (0x02B0, 0x02FF), (0x0400, 0x052F), (0x1E00, 0x1EFF),
          (0x2000, 0x206F), (0xFB00, 0xFB06), (0xFF01, 0xFF5E)]


def near(ch):
    if ch in BY_HAND:
        return BY_HAND[ch]
    out = ""
    for part in unicodedata.normalize("NFKD", ch):
        if unicodedata.category(part) == "Mn":
            continue
        if in_cp1251(part):
            out += part
        elif part in BY_HAND:
            out += BY_HAND[part]
        else:
            return None
    # A spacing accent alone (¨, ¸, ˘) is no letter of a name.
    if not out.strip() and unicodedata.category(ch) != "Zs":
        return None
    return out


def c_bytes(text):
    # Octal escapes end after three digits, so a letter after one never joins it.
    return "".join(chr(b) if 0x20 <= b < 0x7F and chr(b) not in '"\\' else "\\%03o" % b for b in text.encode(CP))


def main():
    entries = []
    for lo, hi in RANGES:
        for cp in range(lo, hi + 1):
            ch = chr(cp)
            if unicodedata.category(ch) in ("Cn", "Mn") or in_cp1251(ch):
                continue
            form = near(ch)
            if form is not None and len(form.encode(CP)) <= 3:
                entries.append((cp, form))
    entries += [(ord(c), "") for c in INVISIBLE]
    entries.sort()
    for cp, form in entries:
        print('    {0x%04X, "%s"},' % (cp, c_bytes(form)))
    print("// composed")
    for byte in range(0x80, 0x100):
        ch = bytes([byte]).decode(CP, errors="ignore")
        if not ch:
            continue
        parts = unicodedata.normalize("NFD", ch)
        if len(parts) == 2:
            print("    {0x%04X, 0x%04X, '\\%03o'},  // %s" % (ord(parts[0]), ord(parts[1]), byte, ch))


if __name__ == "__main__":
    main()

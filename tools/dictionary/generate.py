#!/usr/bin/env python3
"""Builds data/dictionary.txt: the engine's word list, one word per line.

Sources (Debian packages): hunspell-bn's bn_BD.dic and aspell-bn's master word
list (`aspell -d bn dump master`), both GPL-2, full-form lists (no affix flags
to expand) written in two encodings of the same spelling; and the Bangla word
list inside tesseract-ocr-ben's model (Apache-2.0), taken out with
tesseract-ocr's `combine_tessdata -u` and `dawg2wordlist`, which adds common
modern and loan spellings. The normaliser below brings all three to the
engine's spelling:

- ড ঢ য followed by the nukta become the single letters ড় ঢ় য় (U+09DC,
  U+09DD, U+09DF): the engine's transcriber and blocks write those;
- ে + া and ে + ৗ become ো and ৌ;
- aspell marks a visible hasanta as hasanta + nukta: ত্ + nukta becomes ৎ,
  any other consonant keeps the hasanta followed by U+200C, as hunspell writes it.

Words with any other character (Latin letters, digits, hyphens, apostrophes,
Assamese letters, a nukta after any other letter) are dropped, and so are words
that are not well formed: one that starts with a sign, a vowel sign that does
not follow a consonant, a hasanta that follows neither a consonant nor অ/এ (for
অ্য এ্য). The model's list also writes a final (visible) hasanta on many words
the other lists spell without it; such a word is taken only when another list
has it too.
Usage: generate.py [OUTPUT]   (default: data/dictionary.txt next to tools/)
"""
import glob
import pathlib
import subprocess
import sys
import tempfile

HUNSPELL = pathlib.Path("/usr/share/hunspell/bn_BD.dic")
TESSDATA = "/usr/share/tesseract-ocr/*/tessdata/ben.traineddata"
NUKTA, HASANTA, ZWNJ, ZWJ = "\u09bc", "\u09cd", "\u200c", "\u200d"
PRECOMPOSED = {"\u09a1": "\u09dc", "\u09a2": "\u09dd", "\u09af": "\u09df"}

CONSONANTS = {chr(c) for c in range(0x0995, 0x09BA)} - {"\u09a9", "\u09b1", "\u09b3", "\u09b4",
                                                         "\u09b5"} | set("\u09dc\u09dd\u09df")
VOWELS = {chr(c) for c in range(0x0985, 0x098D)} | set("\u098f\u0990\u0993\u0994\u09e0\u09e1")
KARS = set("\u09be\u09bf\u09c0\u09c1\u09c2\u09c3\u09c4\u09c7\u09c8\u09cb\u09cc\u09e2\u09e3")
SIGNS = set("\u0981\u0982\u0983")  # chandrabindu, anusvara, visarga
KHANDA_TA = "\u09ce"


def well_formed(word: str) -> bool:
    """Letters in an order Bangla writing allows; U+200C/U+200D only after a hasanta or a
    consonant (as the other lists write them)."""
    if not word or not (word[0] in CONSONANTS or word[0] in VOWELS or word[0] == KHANDA_TA):
        return False
    prev = ""
    for c in word:
        if c in CONSONANTS or c in VOWELS or c == KHANDA_TA:
            pass
        elif c in KARS:
            if not (prev in CONSONANTS or prev in (ZWNJ, ZWJ)):
                return False
        elif c == HASANTA:
            if not (prev in CONSONANTS or prev in "\u0985\u098f"):
                return False
        elif c in SIGNS:
            if not (prev in CONSONANTS or prev in VOWELS or prev in KARS or prev in SIGNS
                    or prev == KHANDA_TA):
                return False
        elif c in (ZWNJ, ZWJ):
            if not (prev == HASANTA or prev in CONSONANTS):
                return False
        else:
            return False
        prev = c
    return True


def final_hasanta(word: str) -> bool:
    return word.endswith(HASANTA) or word.endswith(HASANTA + ZWNJ)


def normalise(word: str) -> str:
    out: list[str] = []
    i = 0
    while i < len(word):
        c = word[i]
        nxt = word[i + 1] if i + 1 < len(word) else ""
        if c == HASANTA and nxt == NUKTA:
            if out and out[-1] == "\u09a4":
                out[-1] = "\u09ce"
            else:
                out += [HASANTA, ZWNJ]
            i += 2
            continue
        if c == NUKTA and out and out[-1] in PRECOMPOSED:
            out[-1] = PRECOMPOSED[out[-1]]
        elif c in ("\u09be", "\u09d7") and out and out[-1] == "\u09c7":
            out[-1] = "\u09cb" if c == "\u09be" else "\u09cc"
        else:
            out.append(c)
        i += 1
    return "".join(out)


def read_hunspell() -> list[str]:
    lines = HUNSPELL.read_text(encoding="utf-8").splitlines()[1:]
    return [line.split("/", 1)[0] for line in lines]


def read_aspell() -> list[str]:
    dump = subprocess.run(["aspell", "-d", "bn", "dump", "master"], check=True,
                          capture_output=True, text=True, encoding="utf-8")
    return dump.stdout.splitlines()


def read_tesseract() -> list[str]:
    models = sorted(glob.glob(TESSDATA))
    if not models:
        sys.exit("tesseract-ocr-ben is not installed (scripts/setup installs it)")
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run(["combine_tessdata", "-u", models[-1], f"{tmp}/ben."], check=True,
                       capture_output=True)
        subprocess.run(["dawg2wordlist", f"{tmp}/ben.lstm-unicharset", f"{tmp}/ben.lstm-word-dawg",
                        f"{tmp}/words.txt"], check=True, capture_output=True)
        return pathlib.Path(tmp, "words.txt").read_text(encoding="utf-8").splitlines()


def clean(raw_words: list[str]) -> tuple[set[str], int]:
    words, dropped = set(), 0
    for raw in raw_words:
        word = normalise(raw.strip())
        if not word:
            continue
        if well_formed(word):
            words.add(word)
        else:
            dropped += 1
    return words, dropped


def main() -> None:
    root = pathlib.Path(__file__).resolve().parents[2]
    target = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else root / "data" / "dictionary.txt"
    lists, dropped = clean(read_hunspell() + read_aspell())
    model, model_dropped = clean(read_tesseract())
    added = {w for w in model - lists if not final_hasanta(w)}
    ordered = sorted(lists | added)  # code-point order, which is also UTF-8 byte order
    target.write_text("".join(w + "\n" for w in ordered), encoding="utf-8")
    print(f"{len(ordered)} words written to {target}: {len(lists)} from the spelling lists "
          f"({dropped} dropped), {len(added)} more from the model's list ({model_dropped} "
          f"dropped, {len(model - lists) - len(added)} with a final hasanta left out)")


if __name__ == "__main__":
    main()

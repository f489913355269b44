#!/usr/bin/env python3
"""Builds data/dictionary.txt: the engine's word list, one word per line.

Sources (Debian packages, both GPL-2): hunspell-bn's bn_BD.dic and aspell-bn's
master word list (`aspell -d bn dump master`). Both are full-form lists (no
affix flags to expand), written in two encodings of the same spelling; the
normaliser below brings both to the engine's spelling:

- ড ঢ য followed by the nukta become the single letters ড় ঢ় য় (U+09DC,
  U+09DD, U+09DF): the engine's transcriber and blocks write those;
- ে + া and ে + ৗ become ো and ৌ;
- aspell marks a visible hasanta as hasanta + nukta: ত্ + nukta becomes ৎ,
  any other consonant keeps the hasanta followed by U+200C, as hunspell writes it.

Words with any other character (Latin letters, stray signs) are dropped.
Usage: generate.py [OUTPUT]   (default: data/dictionary.txt next to tools/)
"""
import pathlib
import subprocess
import sys

HUNSPELL = pathlib.Path("/usr/share/hunspell/bn_BD.dic")
NUKTA, HASANTA, ZWNJ, ZWJ = "\u09bc", "\u09cd", "\u200c", "\u200d"
PRECOMPOSED = {"\u09a1": "\u09dc", "\u09a2": "\u09dd", "\u09af": "\u09df"}
ALLOWED = {chr(c) for c in range(0x0980, 0x0A00)} | {ZWNJ, ZWJ}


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


def main() -> None:
    root = pathlib.Path(__file__).resolve().parents[2]
    target = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else root / "data" / "dictionary.txt"
    words: set[str] = set()
    dropped = 0
    for raw in read_hunspell() + read_aspell():
        word = normalise(raw.strip())
        if not word:
            continue
        if any(c not in ALLOWED for c in word) or NUKTA in word:
            dropped += 1
            continue
        words.add(word)
    ordered = sorted(words)  # code-point order, which is also UTF-8 byte order
    target.write_text("".join(w + "\n" for w in ordered), encoding="utf-8")
    print(f"{len(ordered)} words written to {target} ({dropped} dropped)")


if __name__ == "__main__":
    main()

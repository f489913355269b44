#!/usr/bin/env python3
"""Builds data/dictionary.txt: the engine's word list, one word per line.

Sources (Debian packages): hunspell-bn's bn_BD.dic and aspell-bn's master word
list (`aspell -d bn dump master`), both GPL-2, full-form lists (no affix flags
to expand) written in two encodings of the same spelling; and the Bangla word
list inside tesseract-ocr-ben's model (Apache-2.0), taken out with
tesseract-ocr's `combine_tessdata -u` and `dawg2wordlist`, which adds common
modern and loan spellings. The normaliser below brings all three to the
engine's spelling:

- ড ঢ য followed by the nukta become the single letters ড় ঢ় য় (U+09DC,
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

The model's list was gathered from running text and carries its typos (তমাকে for তোমাকে,
রাজনিতি for রাজনীতি, আনেক for অনেক), and a typo that equals what a writer types wins over the
word meant. A word only that list gives is therefore taken when it is not a likely misspelling:
- it is a word of the spelling lists (three letters or more) followed by endings the engine
  knows (data/suffix.json and the case endings below), as বার্তায়, বোতলে; or
- it is not one slip away from a word of the spelling lists that running text also uses. A slip:
  a vowel sign (or a vowel) swapped for the one of the same sound (ি ী, ু ূ, ে and a ya-phala,
  অ আ, অ ও, ই ঈ, উ ঊ, এ অ্যা); a vowel sign left out or added inside a word of five letters
  or more (ো, the one writers leave out most, in one of four); a hasanta, a chandrabindu or a
  ya-phala left out or added (a ya-phala before a vowel sign only in a word of five letters or
  more); য or ঢ for য় or ঢ় (not ড for ড়: loan words write ড, ভিডিও); a letter for another of
  the same sound (শ স ষ, ন ণ, জ য, ত ৎ); a plain stop for the aspirate that ends a conjunct
  (অবস্তা for অবস্থা). The last letter's vowel is not looked at: endings vary
  there (দিবো, বিদেশি, আব্বু), and a ya-phala before া is a loan word's own spelling (প্যাক),
  not a slip.
A fourth source is our own: tools/dictionary/everyday_words.txt, everyday words the three lists
lack (kin words of the family's speech, dishes, compounds written as one word), and the forms of
spoken Bangladeshi Bangla that chat writes (করতেছি, খাইছো), made from COLLOQUIAL_STEMS. None of
them is in running text's list, so the engine ranks them as words no running text uses.
Beside the word list, data/dictionary_used.txt holds the words of it that the model's list
(running text) holds too, which the engine ranks above words no running text uses.
Usage: generate.py [OUTPUT]   (default: data/dictionary.txt next to tools/)
       generate.py --check    checks the committed lists against the sources and the rule
"""
import glob
import json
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


KARS = "\u09be\u09bf\u09c0\u09c1\u09c2\u09c3\u09c7\u09c8\u09cb\u09cc"
YA_PHALA = HASANTA + "\u09af"
CHANDRABINDU = "\u0981"
O_KAR = "\u09cb"
SAME_SOUND = [("ি", "ী"), ("ু", "ূ"), ("ে", YA_PHALA), ("অ", "আ"), ("অ", "ও"), ("ই", "ঈ"),
              ("উ", "ঊ"), ("এ", "অ" + YA_PHALA + "া"), ("ঢ", "ঢ়"), ("য", "য়")]
# Letters of one sound, which writers swap anywhere in a word (শে for সে, লবন for লবণ, হঠাত).
SAME_SOUND_LETTERS = [("শ", "স"), ("শ", "ষ"), ("স", "ষ"), ("ন", "ণ"), ("জ", "য"), ("ত", KHANDA_TA)]
# A plain stop written for the aspirate that ends a conjunct (অবস্তা for অবস্থা, শ্রেষ্ট for
# শ্রেষ্ঠ, হচ্চে for হচ্ছে), where the aspiration is hardly heard; elsewhere a plain letter is
# often a word of its own (জিম, লেক, রাকিব).
ASPIRATE_OF = dict(zip("কগচজটডতদপব", "খঘছঝঠঢথধফভ"))
SWAPS: dict[str, list[str]] = {}
for _a, _b in SAME_SOUND:
    SWAPS.setdefault(_a, []).append(_b)
    SWAPS.setdefault(_b, []).append(_a)
# Case endings and particles beside the suffix table's combinations.
CASE_ENDINGS = {"ে", "য়", "য়ে", "র", "ের", "কে", "তে", "রা", "দের", "েরা", "েদের", "ই", "ও", "েই",
                "েও", "টি", "টা", "টির", "টার", "গুলো", "গুলি", "রে", "য়ের"}


def endings() -> set[str]:
    root = pathlib.Path(__file__).resolve().parents[2]
    table = json.loads((root / "data" / "suffix.json").read_text(encoding="utf-8"))
    return set(table.values()) | CASE_ENDINGS


def inflected_from(word: str, stems: set[str], ends: set[str]) -> str | None:
    """The stem when the word is a listed word followed by known endings, joined the way the
    engine joins them (য় between a vowel and a vowel sign, ং as ঙ and ৎ as ত before an ending)."""
    for i in range(3, len(word)):  # a shorter stem (শ, জা) would take in typos as শে, জাই
        stem, tail = word[:i], word[i:]
        if tail not in ends and not (tail[0] == "য়" and tail[1:] in ends and tail[1:2] in KARS):
            continue
        for base in (stem, stem[:-1] + "ং" if stem[-1] == "ঙ" else "",
                     stem[:-1] + KHANDA_TA if stem[-1] == "ত" else ""):
            if base in stems:
                return base
    return None


def slips(word: str) -> set[str]:
    """The spellings one slip away (see the module notes), the last letter left alone."""
    out: set[str] = set()
    n, longer = len(word), len(word) >= 5
    for i, c in enumerate(word):
        for a, b in SAME_SOUND_LETTERS:
            if c in (a, b):
                out.add(word[:i] + (b if c == a else a) + word[i + 1:])
        if c in ASPIRATE_OF and i > 0 and word[i - 1] == HASANTA:
            out.add(word[:i] + ASPIRATE_OF[c] + word[i + 1:])
        if i == n - 1:
            break
        for a, alternatives in SWAPS.items():
            if word.startswith(a, i) and i + len(a) < n:
                out.update(word[:i] + b + word[i + len(a):] for b in alternatives)
        if c in KARS and (longer or (c == O_KAR and n >= 4)):
            out.add(word[:i] + word[i + 1:])
        if word.startswith(YA_PHALA, i):
            if word[i + 2:i + 3] != "া":
                out.add(word[:i] + word[i + 2:])
        elif c == HASANTA:
            out.add(word[:i] + word[i + (2 if word[i + 1] == ZWNJ else 1):])
        if c == CHANDRABINDU:
            out.add(word[:i] + word[i + 1:])
        elif (c in KARS or c in CONSONANTS) and word[i + 1] not in KARS + HASANTA + CHANDRABINDU:
            out.add(word[:i + 1] + CHANDRABINDU + word[i + 1:])
        if c in CONSONANTS and word[i + 1] in KARS and longer:
            out.add(word[:i + 1] + YA_PHALA + word[i + 1:])
        if c in CONSONANTS and word[i + 1] not in KARS and word[i + 1] != HASANTA:
            out.update(word[:i + 1] + k + word[i + 1:]
                       for k in (KARS if longer else O_KAR if n >= 4 else ""))
            out.add(word[:i + 1] + YA_PHALA + word[i + 1:])
            if word[i + 1] in CONSONANTS:
                out.add(word[:i + 1] + HASANTA + word[i + 1:])
    out.discard(word)
    return out


def screen_running_text(model_only: set[str], lists: set[str], running: set[str]):
    """Splits the running-text list's own words into (kept inflections, kept others, dropped):
    each dropped word maps to the listed word it is a slip of."""
    ends = endings()
    inflections: dict[str, str] = {}
    others: set[str] = set()
    dropped: dict[str, str] = {}
    for word in sorted(model_only):
        stem = inflected_from(word, lists, ends)
        if stem:
            inflections[word] = stem
            continue
        near = sorted(v for v in slips(word) if v in lists and v in running)
        if near:
            dropped[word] = near[0]
        else:
            others.add(word)
    return inflections, others, dropped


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


# Spoken Bangladeshi forms: the continuous (stem + তেছি: করতেছি, খাইতেছো) of common verbs, and
# the perfect of the verbs whose stem takes ই (খাইছি, দিছো, কইছে), as chat writes them.
COLLOQUIAL_STEMS = ("কর বল আস দেখ পড় লেখ শুন থাক চল ধর রাখ ভাব খেল বস উঠ বুঝ জান পার হাস কাঁদ "
                    "খুঁজ ফির নাম শিখ খাই যাই পাই চাই ঘুমাই দি নি হই কই").split()
CONTINUOUS_ENDINGS = "তেছি তেছো তেছ তেছে তেছেন তেছিস তেছিলাম".split()
PERFECT_STEMS = "খাই পাই দি নি কই হই চাই".split()
PERFECT_ENDINGS = "ছি ছো ছ ছে ছেন ছিলাম ছিস".split()


def read_everyday() -> list[str]:
    path = pathlib.Path(__file__).with_name("everyday_words.txt")
    words = [line.strip() for line in path.read_text(encoding="utf-8").splitlines()
             if line.strip() and not line.startswith("#")]
    words += [s + e for s in COLLOQUIAL_STEMS for e in CONTINUOUS_ENDINGS]
    words += [s + e for s in PERFECT_STEMS for e in PERFECT_ENDINGS]
    return words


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


def read_lines(path: pathlib.Path) -> list[str]:
    return [line for line in path.read_text(encoding="utf-8").split("\n") if line]


def check(root: pathlib.Path) -> int:
    """The committed word lists hold to the rule above: every word comes from a source, no word
    only the model's list gives is a likely misspelling, and the in-use list is the dictionary's
    words in running text. 77 (skipped) when the source packages are missing."""
    if not HUNSPELL.exists() or not glob.glob(TESSDATA):
        print("hunspell-bn or tesseract-ocr-ben is missing: not checked")
        return 77
    lists, _ = clean(read_hunspell() + read_aspell())
    model, _ = clean(read_tesseract())
    everyday, _ = clean(read_everyday())
    read = lambda name: (root / "data" / name).read_text(encoding="utf-8").split()
    words, used = set(read("dictionary.txt")), set(read("dictionary_used.txt"))
    faults = [f"{w}: in no source list" for w in sorted(words - lists - model - everyday)]
    faults += [f"{w}: the model's final hasanta" for w in sorted(words - lists - everyday)
               if final_hasanta(w)]
    _, _, slipped = screen_running_text((words - lists - everyday) & model, lists, model)
    faults += [f"{w}: a slip of {v}" for w, v in sorted(slipped.items())]
    if used != words & model:
        faults.append(f"dictionary_used.txt differs from the dictionary's words in running text "
                      f"({len(used ^ (words & model))} words)")
    # The build reads the words in use through the frequency list (tools/frequency).
    counted = {line.split("\t")[0] for line in read_lines(root / "data" / "word_frequency.tsv")}
    if counted != used:
        faults.append(f"word_frequency.tsv differs from dictionary_used.txt ({len(counted ^ used)} "
                      f"words): run tools/frequency/generate.py")
    for fault in faults[:40]:
        print(fault)
    print(f"{len(words)} words checked, {len(faults)} faults")
    return 1 if faults else 0


def main() -> None:
    root = pathlib.Path(__file__).resolve().parents[2]
    if sys.argv[1:] == ["--check"]:
        sys.exit(check(root))
    target = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else root / "data" / "dictionary.txt"
    lists, dropped = clean(read_hunspell() + read_aspell())
    model, model_dropped = clean(read_tesseract())
    candidates = {w for w in model - lists if not final_hasanta(w)}
    inflections, others, slipped = screen_running_text(candidates, lists, model)
    everyday, everyday_dropped = clean(read_everyday())
    if everyday_dropped:
        sys.exit(f"{everyday_dropped} words of everyday_words.txt are not well formed")
    added = set(inflections) | others
    ordered = sorted(lists | added | everyday)  # code-point order, which is also UTF-8 byte order
    target.write_text("".join(w + "\n" for w in ordered), encoding="utf-8")
    # The words running text uses: the engine ranks a word that no running text uses below one
    # that it does (a rare reading of the typed letters is seldom the word meant).
    used = [w for w in ordered if w in model]
    used_target = target.with_name("dictionary_used.txt")
    used_target.write_text("".join(w + "\n" for w in used), encoding="utf-8")
    print(f"{len(ordered)} words written to {target}: {len(lists)} from the spelling lists "
          f"({dropped} dropped), {len(added)} more from the model's list ({model_dropped} "
          f"dropped, {len(model - lists) - len(candidates)} with a final hasanta left out)")
    print(f"{len(everyday - lists - added)} more from everyday_words.txt and the colloquial forms")
    print(f"{len(used)} of them used in running text written to {used_target}")
    print(f"the model's own words: {len(candidates)}; kept as inflections of listed words "
          f"{len(inflections)}, kept as no slip of a listed word {len(others)}, dropped as "
          f"likely misspellings {len(slipped)}")
    step = max(1, len(slipped) // 12)
    print("  dropped, e.g.: " + ", ".join(f"{w} ({v})" for w, v in sorted(slipped.items())[::step]))
    step = max(1, len(inflections) // 8)
    print("  inflections, e.g.: " + ", ".join(f"{w} ({s})" for w, s in
                                                sorted(inflections.items())[::step]))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Builds data/suffix.json: Roman suffix -> Bangla suffix.

Our own morpheme table (classifiers, plurals, case endings, particles, bound postpositions and
derivational suffixes), combined in the order Bangla nouns take them:
    [classifier | plural | derivative] [case ending] [particle]
Roman spellings are small letters only, as people type them in the phonetic scheme.
Deterministic; needs nothing but Python 3. Run: python3 tools/suffix/generate.py
"""
import json
import pathlib
import sys

# Case endings that may follow a piece, by how the piece ends.
CASE_AFTER_VOWEL = [("", ""), ("r", "র"), ("ke", "কে"), ("te", "তে")]
CASE_AFTER_A_O = CASE_AFTER_VOWEL + [("y", "য়")]
CASE_AFTER_CONSONANT = [("", ""), ("er", "ের"), ("ke", "কে"), ("e", "ে")]

PARTICLES = [("", ""), ("o", "ও"), ("i", "ই")]

# Classifiers and derivatives: (Roman spellings, Bangla, case endings they take).
NOUN_PIECES = [
    (["ta"], "টা", CASE_AFTER_A_O),
    (["ti"], "টি", CASE_AFTER_VOWEL),
    (["tuku"], "টুকু", CASE_AFTER_VOWEL),
    (["khana"], "খানা", CASE_AFTER_A_O),
    (["khani"], "খানি", CASE_AFTER_VOWEL),
    (["gulo"], "গুলো", CASE_AFTER_A_O),
    (["guli"], "গুলি", CASE_AFTER_VOWEL),
    (["gula"], "গুলা", CASE_AFTER_A_O),
    (["jon"], "জন", CASE_AFTER_CONSONANT),
    (["gon"], "গণ", CASE_AFTER_CONSONANT),
    (["shomuh", "somuh"], "সমূহ", CASE_AFTER_CONSONANT),
    (["wala", "owala"], "ওয়ালা", CASE_AFTER_A_O),
    (["kari"], "কারী", CASE_AFTER_VOWEL),
    (["badi"], "বাদী", CASE_AFTER_VOWEL),
    (["dar"], "দার", CASE_AFTER_CONSONANT),
    (["baj"], "বাজ", CASE_AFTER_CONSONANT),
]

# Plural endings that already carry their case; they take particles only.
PLURALS = [
    (["ra"], "রা"),
    (["der"], "দের"),
    (["derke"], "দেরকে"),
    (["era"], "েরা"),
    (["eder"], "েদের"),
]

# Derivatives that take the plurals above (people: ওয়ালারা, কারীদের).
PLURAL_TAKERS = [(["wala", "owala"], "ওয়ালা"), (["kari"], "কারী"), (["badi"], "বাদী")]

# Case endings directly on the word, with their particles.
BARE_CASES = [
    (["e"], "ে"),
    (["er"], "ের"),
    (["r"], "র"),
    (["ke"], "কে"),
    (["te"], "তে"),
    (["y"], "য়"),
    (["ye"], "য়ে"),
    (["yer"], "য়ের"),
    (["re"], "রে"),
]

# Bound postpositions and compound-forming suffixes, with particles.
BOUND = [
    (["shoho", "soho"], "সহ"),
    (["hin", "heen"], "হীন"),
    (["bihin"], "বিহীন"),
    (["moy"], "ময়"),
    (["mukhi"], "মুখী"),
    (["bhittik"], "ভিত্তিক"),
    (["kendrik"], "কেন্দ্রিক"),
    (["purno", "purnno"], "পূর্ণ"),
    (["bhabe"], "ভাবে"),
    (["moto"], "মতো"),
    (["to"], "তো"),
]

# Rows that must come out exactly like this.
REQUIRED = {
    "e": "ে", "er": "ের", "ta": "টা", "ti": "টি", "ke": "কে", "te": "তে", "tei": "তেই",
    "der": "দের", "dero": "দেরও", "ra": "রা", "o": "ও", "i": "ই", "y": "য়", "ye": "য়ে",
    "gulo": "গুলো", "guli": "গুলি", "shoho": "সহ", "khanayo": "খানায়ও",
}


def with_particles(roman, bangla):
    """The piece itself and the piece + ও / ই, unless the particle would double the last
    typed vowel (guloo, tii), which reads as another word."""
    for p_roman, p_bangla in PARTICLES:
        if p_roman and roman.endswith(p_roman):
            continue
        yield roman + p_roman, bangla + p_bangla


def build():
    rows = {}

    def add(roman, bangla):
        if not roman or not bangla:
            return
        if rows.get(roman, bangla) != bangla:
            sys.exit(f"conflicting values for {roman!r}: {rows[roman]!r} and {bangla!r}")
        rows[roman] = bangla

    for romans, bangla, cases in NOUN_PIECES:
        for roman in romans:
            for c_roman, c_bangla in cases:
                for r, b in with_particles(roman + c_roman, bangla + c_bangla):
                    add(r, b)
    for romans, bangla in PLURALS:
        for roman in romans:
            for r, b in with_particles(roman, bangla):
                add(r, b)
    for romans, bangla in PLURAL_TAKERS:
        for roman in romans:
            for p_romans, p_bangla in PLURALS[:3]:
                for p_roman in p_romans:
                    for r, b in with_particles(roman + p_roman, bangla + p_bangla):
                        add(r, b)
    for romans, bangla in BARE_CASES + BOUND:
        for roman in romans:
            for r, b in with_particles(roman, bangla):
                add(r, b)
    for p_roman, p_bangla in PARTICLES:
        add(p_roman, p_bangla)

    for roman, bangla in REQUIRED.items():
        if rows.get(roman) != bangla:
            sys.exit(f"required row {roman!r} -> {bangla!r} is {rows.get(roman)!r}")
    for roman, bangla in rows.items():
        if not (1 <= len(roman) <= 13 and roman.isascii() and roman.isalpha() and roman.islower()):
            sys.exit(f"bad Roman suffix {roman!r}")
        if "\u09bc" in bangla:
            sys.exit(f"{roman!r} spells a nukta; write the single letters \u09dc \u09dd \u09df")
    return rows


def main():
    rows = build()
    out = pathlib.Path(__file__).resolve().parents[2] / "data" / "suffix.json"
    text = json.dumps(dict(sorted(rows.items())), ensure_ascii=False, separators=(",", ":"))
    out.write_text(text, encoding="utf-8")
    print(f"{out}: {len(rows)} suffixes, {len(text.encode())} bytes")


if __name__ == "__main__":
    main()

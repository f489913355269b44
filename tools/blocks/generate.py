#!/usr/bin/env python3
"""Builds data/blocks.json: for each Roman chunk key, the Bangla spellings it may stand for.

Our own table, no outside source. Each Roman unit (a letter or a letter group
that the Velto scheme reads as one sound) has a list of alternative spellings:
independent vowel and vowel-sign forms, ya-phala forms, the forms after U+200C
and U+200D, digits with their number words. A chunk key's block is the key's
own unit (when it is one) followed by every way of cutting the key into units:
the spellings of the pieces in turn, with nothing or a hasanta between two
consonant pieces. Spellings keep their first place; repeats are dropped.

Usage: generate.py [OUTPUT]   (default: data/blocks.json next to tools/)
"""
import itertools
import json
import pathlib
import sys

ZWNJ, ZWJ, HASANTA = "\u200c", "\u200d", "\u09cd"
CHANDRABINDU, VISARGA, YA_PHALA = "\u0981", "\u0983", "\u09cd\u09af"

# The 166 chunk keys in the data set's order.
CHUNK_KEYS = (
    "0 1 2 3 4 5 6 7 8 9 O a aa ai au az b bb bd bdh bh bhl bv c cc cch ch chchh chh ck cn cng "
    "d db dbh dd ddh dg dgh dh dhm dhn e ee ey f ff g gdh gg ggh gh ghn h hh hl hm hn i ia j jh "
    "jj jjh jng k kh kk kkh kkhm kkhn ks ksh kshm kshn kx kxm kxn l lb lbh ld ldh lg lgh lk lkh "
    "ll lp lph m mb mbh mm mp mph mt mth n nc nch nd ndh ng ngc ngch ngg nggh ngh ngj ngjh ngk "
    "ngkh ngkkh ngksh ngkx ngm ngx nj njh nk nkh nn nsh nt nth o oi oo ou p ph phl pp q qq r rh "
    "ri rri s sh shm shn shsh ss ssh t t`` th thth tt tth u uu v vv w x xm xn y z zh zz zzh"
).split()

O_FORMS = ["অ", "ও", "ো", "অ্য", "য়", "য়ো"]
VOWELS = {
    "a": ["অ্য", "অ্যা", "এ্য", "এ্যা", "অ", "আ", "এ", "া", "্যা",
          ZWNJ + "া", ZWNJ + "্যা", ZWJ + "া", ZWJ + "্যা", "য়া"],
    "aa": ["আ", "া", "য়া"],
    "ai": ["ঐ", "ৈ", "আই", "াই", "য়াই", "ায়", "আয়"],
    "au": ["ঔ", "ৌ", "আউ", "াউ"],
    "e": ["এ", "ে", "য়ে", "অ্যা", "্যা", "এ্যা", ZWNJ + "ে", "্য"],
    "ee": ["ঈ", "ী", "ই", "ি", "য়ী", "য়ি"],
    "i": ["ই", "ঈ", "ি", "ী", "য়ি", "য়ী", ZWNJ + "ি"],
    "ia": ["ইয়া", "িয়া", "ীয়া", "ঈয়া"],
    "O": O_FORMS,
    "o": O_FORMS,
    "oi": ["ঐ", "ৈ", "ওই", "োই", "অই", "য়ই", "য়", "োয়", "ই"],
    "oo": ["উ", "ু", "ঊ", "ূ"],
    "ou": ["ঔ", "ৌ", "ওউ", "োউ", "অউ"],
    "u": ["উ", "ঊ", "ু", "ূ", "য়ু", "য়ূ", ZWNJ + "ু", "ো"],
    "uu": ["ঊ", "ূ", "উ", "ু"],
    "ri": ["ঋ", "ৃ"],
    "rri": ["ঋ", "ৃ"],
}
CONSONANTS = {
    "b": ["ব"], "bh": ["ভ"], "c": ["চ"], "ch": ["ছ", "চ", "চ্ছ"], "chh": ["ছ", "চ্ছ", "চ"],
    "d": ["দ", "ড"], "dh": ["ধ", "ঢ"], "f": ["ফ"], "g": ["গ"], "gh": ["ঘ"],
    "h": ["ঃ", "হ", "হ" + HASANTA, "হ" + HASANTA + ZWNJ],
    "j": ["জ", "য"], "jh": ["ঝ"], "k": ["ক"], "kh": ["খ", "ক্ষ"], "kkh": ["ক্ষ"],
    "kx": ["ক্ষ"], "l": ["ল"], "m": ["ম"], "n": ["ন", "ণ", "ঞ", "ঙ", CHANDRABINDU],
    "ng": ["ং", "ঙ", "ঙ্গ", "ঞ"], "gg": ["জ্ঞ"], "p": ["প"], "ph": ["ফ"], "q": ["ক"], "r": ["র", "ড়", "্র", "ঢ়"],
    "rh": ["ঢ়", "র্হ"], "s": ["স", "শ", "ষ", "ছ"], "sh": ["শ", "ষ", "স"], "t": ["ট", "ত", "ৎ"],
    "t``": ["ৎ"], "th": ["থ", "ঠ"], "v": ["ভ", "ব"], "w": ["ও", "্ব", "ওয়", "য়", "ব", "উ"],
    "x": ["ক্স", "এক্স", "ক্ষ"], "y": ["য়", "ইয়", "্য", ZWNJ + "্য", ZWJ + "্য"],
    "z": ["য", "জ", "্য"], "zh": ["ঝ"],
}
DIGITS = ["শূন্য", "এক", "দুই", "তিন", "চার", "পাঁচ", "ছয়", "সাত", "আট", "নয়"]
UNITS = {**VOWELS, **CONSONANTS}
for d in range(10):
    UNITS[str(d)] = [chr(0x09E6 + d), str(d), DIGITS[d]]

# Beside the letters' readings, writers' own habits: "u" for ো (tumar for তোমার), "ai" and
# "oi" for a vowel before য় (kothai for কোথায়, poisa for পয়সা), "oi" for the inherent vowel
# and ই (boita for বইটা), "e" for a ya-phala (betha for ব্যথা), "ch" for চ্ছ (acha for আচ্ছা), "s" and "cch" for ছ (kisu for কিছু, korcchi
# for করছি), "w" for উ after a vowel (kew for কেউ, dhew for ঢেউ).

# Units that never join a neighbour through a hasanta.
NON_CONSONANT = set(VOWELS) | {str(d) for d in range(10)}


def cuts(key: str) -> list[list[str]]:
    """Every way of writing `key` as two or more units, longer first pieces first."""
    found = []
    for n in range(len(key), 0, -1):
        head = key[:n]
        if head not in UNITS:
            continue
        rest = key[n:]
        if not rest:
            continue
        if rest in UNITS:
            found.append([head, rest])
        found += [[head] + tail for tail in cuts(rest) if len(tail) >= 2]
    return found


def spell(pieces: list[str], joiners: list[str]) -> list[str]:
    # Between two consonant pieces: the inherent vowel (nothing), a hasanta, or
    # (outside the fixed blocks) a visible hasanta. People write "n" for a
    # chandrabindu before a consonant (chand, kando): it takes no joiner, and
    # it never ends a cut.
    choices: list[list[str]] = [UNITS[pieces[0]]]
    for left, right in zip(pieces, pieces[1:]):
        both = left not in NON_CONSONANT and right not in NON_CONSONANT
        choices.append(joiners if both else [""])
        choices.append(UNITS[right])
    out = ["".join(combo) for combo in itertools.product(*choices)]
    return [s for s in out if CHANDRABINDU + HASANTA not in s and not s.endswith(CHANDRABINDU)]


def doubled_ya_phala(key: str) -> list[str]:
    """A ya-phala is usually typed by doubling the consonant before it: onno for অন্য,
    bidda for বিদ্যা, mukkho for মুখ্য, lokkho for লক্ষ্য. For a key that is a consonant unit
    after its own first letters (nn, dd, kkh, ssh, tth, shsh), that unit with a ya-phala."""
    for n in range(1, len(key)):
        head, tail = key[:n], key[n:]
        if tail in CONSONANTS and tail.startswith(head):
            return [s + YA_PHALA for s in CONSONANTS[tail] if is_consonant_letter(s[-1])]
    return []


def is_consonant_letter(c: str) -> bool:
    return "\u0995" <= c <= "\u09b9" or c in "\u09dc\u09dd\u09df"


def block(key: str) -> list[str]:
    spellings = list(UNITS.get(key, []))
    if key not in QUOTED:
        spellings += doubled_ya_phala(key) + EXTRA.get(key, [])
    # The visible hasanta only inside two-piece cuts: longer cuts would multiply
    # the block for words that hardly exist.
    for pieces in cuts(key):
        plain = key in QUOTED or len(pieces) > 2
        spellings += spell(pieces, ["", HASANTA] if plain else ["", HASANTA, HASANTA + ZWNJ])
    # A visible hasanta (hasanta + U+200C) between two consonants: the block
    # after it may start with U+200C, or the block before it may end with both.
    if key not in QUOTED and key[0] not in "aeiouO0123456789":
        spellings += [ZWNJ + s for s in spellings if is_consonant_letter(s[0])]
        spellings += [s + HASANTA + ZWNJ for s in spellings if is_consonant_letter(s[-1])]
    return list(dict.fromkeys(spellings))


# Spellings a key stands for beyond its units: a visarga before খ (dukkho for দুঃখ); a
# ba-phala typed, as a ya-phala is, by doubling the letter before it (bissho for বিশ্ব,
# nishshash for নিঃশ্বাস); a ma-phala, which doubles the letter before it in speech, typed so
# too (atta for আত্মা, attio for আত্মীয়, lokkhi for লক্ষ্মী, bissoy for বিস্ময়;
# not দ্ম, whose doubled d spells চোদ্দ); and চ্ছ spoken and typed as a doubled s (jassi for যাচ্ছি, hosse for হচ্ছে).
EXTRA = {"kkh": [VISARGA + "খ", "ক্ষ্ম"], "ss": ["স্ব", "শ্ব", "স্ম", "শ্ম", "চ্ছ"], "cch": ["ছ"],
         "shsh": ["শ্ব", "ঃশ্ব", "শ্ম"], "ssh": ["স্ব", "শ্ব", "শ্ম"], "tt": ["ত্ম"]}

# Blocks whose exact content and order are fixed; the output is checked against them.
QUOTED = {
    "0": ["০", "0", "শূন্য"],
    "O": O_FORMS,
    "o": O_FORMS,
    "a": VOWELS["a"],
    "t": ["ট", "ত", "ৎ"],
    "t``": ["ৎ"],
    "kh": ["খ", "ক্ষ", "কঃ", "কহ", "কহ্", "কহ্" + ZWNJ, "ক্ঃ", "ক্হ", "ক্হ্", "ক্হ্" + ZWNJ],
    "y": ["য়", "ইয়", "্য", ZWNJ + "্য", ZWJ + "্য"],
    "b": ["ব"], "k": ["ক"], "q": ["ক"],
}


def main() -> None:
    root = pathlib.Path(__file__).resolve().parents[2]
    target = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else root / "data" / "blocks.json"
    assert len(CHUNK_KEYS) == 166 and len(set(CHUNK_KEYS)) == 166
    lines = []
    total = 0
    for key in CHUNK_KEYS:
        spellings = block(key)
        if not spellings:
            raise SystemExit(f"chunk {key!r} has no spelling")
        if any("\u09bc" in sp for sp in spellings):
            raise SystemExit(f"chunk {key!r} spells a nukta; write the precomposed letter")
        if key in QUOTED and spellings != QUOTED[key]:
            raise SystemExit(f"chunk {key!r} differs from its fixed block: {spellings}")
        record = {"transliterate": spellings, "count": len(spellings)}
        if key == "o":
            record["entireBlockOptional"] = True
        lines.append(json.dumps(key) + ":" + json.dumps(record, ensure_ascii=False))
        total += len(spellings)
    target.write_text("{\n" + ",\n".join(lines) + "\n}\n", encoding="utf-8")
    print(f"{len(CHUNK_KEYS)} blocks, {total} spellings written to {target}")


if __name__ == "__main__":
    main()

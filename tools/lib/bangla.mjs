// Shared by the data generators: the program's own transcriber, the dictionary and edit distance
// over it. No outside packages.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
export const ROOT = join(here, '..', '..');

// Compiles the Velto transcriber of pelkin/ (g++) and returns transcribeAll(texts) -> texts.
export function veltoTranscriber() {
  const tmp = mkdtempSync(join(tmpdir(), 'tovk-velto-'));
  process.on('exit', () => rmSync(tmp, { recursive: true, force: true }));
  const exe = join(tmp, 'velto');
  const build = spawnSync('g++', ['-std=c++2b', '-O2', `-I${ROOT}/pelkin/include`, `-I${ROOT}/base/include`,
    `${ROOT}/pelkin/src/parser.cpp`, `${ROOT}/pelkin/src/parser_patterns.cpp`, `${ROOT}/base/src/utf8.cpp`,
    join(here, 'velto_cli.cpp'), '-o', exe], { encoding: 'utf8' });
  if (build.status !== 0) throw new Error(`building the transcriber failed: ${build.stderr}`);
  return (texts) => {
    const run = spawnSync(exe, { input: texts.join('\n') + '\n', encoding: 'utf8', maxBuffer: 1 << 28 });
    if (run.status !== 0) throw new Error(`transcriber failed: ${run.stderr}`);
    const lines = run.stdout.split('\n');
    return texts.map((_, i) => lines[i]);
  };
}

// data/dictionary.txt as a set of words.
export function readDictionary(file = join(ROOT, 'data', 'dictionary.txt')) {
  return new Set(readFileSync(file, 'utf8').split('\n').filter(Boolean));
}

// Levenshtein distance in code points.
export function editDistance(a, b) {
  const x = [...a];
  const y = [...b];
  let row = Array.from({ length: y.length + 1 }, (_, j) => j);
  for (let i = 1; i <= x.length; i++) {
    const next = [i];
    for (let j = 1; j <= y.length; j++) {
      next[j] = Math.min(row[j] + 1, next[j - 1] + 1, row[j - 1] + (x[i - 1] === y[j - 1] ? 0 : 1));
    }
    row = next;
  }
  return row[y.length];
}

function deletions(word, depth, out = new Set()) {
  out.add(word);
  if (depth === 0) return out;
  const chars = [...word];
  for (let i = 0; i < chars.length; i++) {
    const shorter = chars.slice(0, i).concat(chars.slice(i + 1)).join('');
    if (!out.has(shorter)) deletions(shorter, depth - 1, out);
  }
  return out;
}

// Dictionary words within `maxDistance` edits of a text (at most 2), by their shared
// deletions; each candidate is checked with the true distance.
export class Neighbours {
  constructor(words, maxDistance) {
    this.max = maxDistance;
    this.index = new Map();
    for (const w of words) {
      for (const d of deletions(w, maxDistance)) {
        const list = this.index.get(d);
        if (list) list.push(w);
        else this.index.set(d, [w]);
      }
    }
  }

  // [{ word, distance }] sorted by distance, then by code point order.
  near(text, maxDistance = this.max) {
    const found = new Map();
    for (const d of deletions(text, Math.min(maxDistance, this.max))) {
      for (const w of this.index.get(d) ?? []) {
        if (found.has(w)) continue;
        found.set(w, editDistance(text, w));
      }
    }
    return [...found]
      .filter(([, distance]) => distance <= maxDistance)
      .map(([word, distance]) => ({ word, distance }))
      .sort((a, b) => a.distance - b.distance || (a.word < b.word ? -1 : a.word > b.word ? 1 : 0));
  }
}

// The engine's dictionary search (mirvuk's suggest_phonetic) over data/blocks.json: the
// dictionary words a Roman word spells, chunk by chunk, with the optional suffixes after any
// chunk and the chunk "o" that may be left out. For generators that must know what a typed word
// already offers.
const OPTIONAL_SUFFIXES = ['ঁ', 'ঃ', '্', '্ঁ', '্ঃ'].concat(
  ...['ব', 'ম', 'য'].map((x) => ['', 'ঁ', 'ঃ', '্', '্ঁ', '্ঃ'].map((s) => `্${x}${s}`)),
);
export class RomanSearch {
  constructor(words, blocksFile = join(ROOT, 'data', 'blocks.json')) {
    this.words = words;
    this.blocks = new Map(Object.entries(JSON.parse(readFileSync(blocksFile, 'utf8'))));
    this.keyPrefixes = new Set();
    for (const key of this.blocks.keys()) for (let i = 1; i <= key.length; i++) this.keyPrefixes.add(key.slice(0, i));
    this.prefixes = new Set();
    for (const w of words) for (let i = 1; i <= w.length; i++) this.prefixes.add(w.slice(0, i));
  }

  static normalise(text) {
    const t = text.trim();
    let out = '';
    for (let i = 0; i < t.length; i++) {
      const c = t[i];
      const letter = (x) => x !== undefined && /[A-Za-z]/.test(x);
      if ((c === 'o' || c === 'O') && !letter(t[i - 1])) out += 'O';
      else if (letter(c)) out += c.toLowerCase();
      else if (/[0-9`]/.test(c)) out += c;
    }
    return out;
  }

  #extend(states, spellings) {
    const out = [];
    for (const sp of spellings) for (const s of states) if (this.prefixes.has(s + sp)) out.push(s + sp);
    return out;
  }

  #withSuffixes(states) {
    return [...new Set(states.concat(this.#extend(states, OPTIONAL_SUFFIXES)))];
  }

  // The dictionary words `roman` spells, sorted.
  find(roman) {
    const n = RomanSearch.normalise(roman);
    let walked = 0;
    while (walked < n.length && this.keyPrefixes.has(n.slice(0, walked + 1))) walked++;
    const first = this.blocks.get(n.slice(0, walked));
    if (walked === 0 || !first) return [];
    let states = this.#withSuffixes(first.transliterate.filter((sp) => this.prefixes.has(sp)));
    for (let at = walked; at < n.length && states.length > 0; ) {
      let len = Math.min(5, n.length - at);
      while (len > 0 && !this.blocks.has(n.slice(at, at + len))) len--;
      if (len === 0) break;
      const block = this.blocks.get(n.slice(at, at + len));
      const grown = this.#extend(states, block.transliterate);
      states = this.#withSuffixes(block.entireBlockOptional ? states.concat(grown) : grown);
      at += len;
    }
    return [...new Set(states.filter((s) => this.words.has(s)))].sort();
  }
}

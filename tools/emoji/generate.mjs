// Builds the engine's two word-to-emoji tables:
//   data/emoji_english.tsv  English name -> emoji (emojilib keywords, MIT,
//                           limited to emoji that emojibase-data lists, MIT)
//   data/emoji_bangla.tsv   Bangla word -> emoji (CLDR bn annotations, Unicode-3.0)
// One key per line: the key, a tab, then the emoji separated by single spaces.
// Bangla keys are respelt the way the engine writes words (ড় ঢ় য় as single
// letters, ো and ৌ composed), so they match its candidates. A name or word
// shared by more than eight emoji says too little and is left out. A few rows
// are pinned (PINNED_*) so the common words get a short, hand-ordered list.
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const out = join(here, '..', '..', 'data');
const pkg = (p) => JSON.parse(readFileSync(join(here, 'node_modules', p), 'utf8'));

const MAX_EMOJI = 8;
const ZWJ = '\u200d';

const PINNED_ENGLISH = {
  smile: ['😀', '😄'],
  love: ['🥰', '😍', '💘', '❤️', '🫶'],
  ok: ['👍', '🆗'],
  bangladesh: ['🇧🇩'],
  '+1': ['👍'],
  '-1': ['👎'],
  zzz: ['😴', '💤'],
  workout: ['💦', '💪', '🏃', `🏃${ZWJ}♂️`, `🏃${ZWJ}♀️`, '🏋️', `🏋️${ZWJ}♂️`, `🏋️${ZWJ}♀️`],
  't-rex': ['🦖'],
  'life preserver': ['🛟'],
};
const PINNED_BANGLA = {
  'হাসি': ['☺️', '😀', '😁', '😃', '😄', '🙂'],
  'বাংলাদেশ': ['🇧🇩'],
  'আগুন': ['🔥'],
  'ঠিক': ['☑️', '✅', '✔️', '🆗', '👌', '👍', '🙆', `🙆${ZWJ}♀️`],
};

// English: every keyword that is lower-case letters and digits, 1 to 15 long.
const known = new Set(pkg('emojibase-data/en/data.json').map((e) => e.emoji));
const english = new Map();
for (const [emoji, keywords] of Object.entries(pkg('emojilib/dist/emoji-en-US.json'))) {
  if (!known.has(emoji)) continue;
  for (const word of keywords) {
    if (!/^[a-z0-9]{1,15}$/.test(word)) continue;
    const list = english.get(word) ?? [];
    if (!list.includes(emoji)) list.push(emoji);
    english.set(word, list);
  }
}

// Bangla: every single-word annotation of a Bangla-only word, 1 to 15 letters.
function respell(word) {
  return word
    .replace(/\u09af\u09bc/g, '\u09df')
    .replace(/\u09a1\u09bc/g, '\u09dc')
    .replace(/\u09a2\u09bc/g, '\u09dd')
    .replace(/\u09c7\u09be/g, '\u09cb')
    .replace(/\u09c7\u09d7/g, '\u09cc');
}
const bangla = new Map();
const annotations = pkg('cldr-annotations-full/annotations/bn/annotations.json').annotations.annotations;
for (const [emoji, entry] of Object.entries(annotations)) {
  for (const raw of [...(entry.default ?? []), ...(entry.tts ?? [])]) {
    const word = respell(raw.trim());
    if (!/^[\u0980-\u09ff]+$/u.test(word) || [...word].length > 15 || word.includes('\u09bc')) continue;
    const list = bangla.get(word) ?? [];
    if (!list.includes(emoji)) list.push(emoji);
    bangla.set(word, list);
  }
}
const byBytes = (a, b) => Buffer.compare(Buffer.from(a), Buffer.from(b));
for (const [word, list] of bangla) bangla.set(word, list.sort(byBytes));
for (let d = 0; d <= 9; ++d) bangla.set(String.fromCodePoint(0x09e6 + d), [`${d}\ufe0f\u20e3`]);
bangla.set('#', ['#\ufe0f\u20e3']);
bangla.set('*', ['*\ufe0f\u20e3']);

function write(file, table, pinned) {
  for (const [key, list] of Object.entries(pinned)) table.set(key, list);
  const rows = [...table]
    .filter(([key, list]) => list.length <= MAX_EMOJI || key in pinned)
    .sort(([a], [b]) => byBytes(a, b));
  writeFileSync(join(out, file), rows.map(([k, list]) => `${k}\t${list.join(' ')}\n`).join(''));
  console.log(`${rows.length} keys written to data/${file}`);
}
write('emoji_english.tsv', english, PINNED_ENGLISH);
write('emoji_bangla.tsv', bangla, PINNED_BANGLA);

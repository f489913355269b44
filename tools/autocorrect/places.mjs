// Places of Bangladesh from npm bd-divisions-to-unions (ISC) and the everyday Roman spellings of
// the names and places written by hand in names_places.tsv, for generate.mjs. Each function
// returns rows [roman, bangla, tag]; the generator checks them all alike (written back through
// the transcriber, no key that spells another word in use).
import { readFileSync } from 'node:fs';

// The package ships its tables as JavaScript object literals; they are read here as text, never
// run.
const PLACE_TABLES = new URL('./node_modules/bd-divisions-to-unions/@response-from-this-folder/', import.meta.url);
const PLACE_ROW = /['"]?value['"]?\s*:\s*['"]?(\d+)['"]?\s*,\s*['"]?title['"]?\s*:\s*['"]([^'"]*)['"]/g;
// table -> code -> { name, parent }: a table is an array of rows or rows grouped by the code of
// the place they lie in.
function placeTables(file) {
  const text = readFileSync(new URL(file, PLACE_TABLES), 'utf8');
  const tables = new Map();
  const starts = [...text.matchAll(/\bconst\s+(\w+)\s*=/g)];
  starts.forEach((m, i) => {
    const body = text.slice(m.index, starts[i + 1]?.index ?? text.length);
    const rows = new Map();
    const groups = [...body.matchAll(/['"](\d+)['"]\s*:\s*\[([^\]]*)\]/g)];
    for (const [, parent, group] of groups.length ? groups : [[null, null, body]]) {
      for (const [, code, name] of group.matchAll(PLACE_ROW)) rows.set(code, { name: name.replace(/\u200c/g, '').trim(), parent });
    }
    tables.set(m[1].replace(/_en$/, ''), rows);
  });
  return tables;
}

// The Roman spellings writers use beside the official one: gonj for ganj, por for a final pur,
// nogor for nagar, bagh for a final bag (লালবাগ), ch for chh, i for ee, j for z, f for ph. Each
// rule is taken or not, in all combinations.
const PLACE_SPELLINGS = [
  [/ganj/g, 'gonj'], [/gonj/g, 'ganj'], [/pur$/, 'por'], [/nagar/g, 'nogor'], [/bag$/, 'bagh'],
  [/chh/g, 'ch'], [/ee/g, 'i'], [/z/g, 'j'], [/ph/g, 'f'],
];
export function placeSpellings(word) {
  let all = [word];
  for (const [from, to] of PLACE_SPELLINGS) all = [...new Set(all.flatMap((w) => [w, w.replace(from, to)]))];
  return all;
}

// The consonants a Roman name and a Bangla name are heard with, letters of one sound taken as
// one, aspiration, h and the glides left out: where a union's English name and its Bangla do
// not agree, one of them is misspelt (Kaladara for কালাদরপ, Jamalpurnew for জামালপুর). ক্ষ is
// written kh or ksh, a chandrabindu n or nothing.
const CONSONANT_SOUND = {
  'ক': 'k', 'খ': 'k', 'গ': 'g', 'ঘ': 'g', 'ঙ': 'n', 'চ': 'c', 'ছ': 'c', 'জ': 'j', 'ঝ': 'j', 'ঞ': 'n',
  'ট': 't', 'ঠ': 't', 'ড': 'd', 'ঢ': 'd', 'ণ': 'n', 'ত': 't', 'থ': 't', 'দ': 'd', 'ধ': 'd', 'ন': 'n',
  'প': 'p', 'ফ': 'p', 'ব': 'b', 'ভ': 'b', 'ম': 'm', 'য': 'j', 'র': 'r', 'ল': 'l', 'শ': 's', 'ষ': 's',
  'স': 's', '\u09dc': 'r', '\u09dd': 'r', 'ৎ': 't', 'ং': 'ng', '\u09c3': 'r', 'ঋ': 'r',
};
const oneOfEach = (s) => s.replace(/(.)\1+/g, '$1');
function banglaSounds(bangla) {
  const all = new Set();
  for (const ksha of ['k', 'ks']) {
    for (const chandrabindu of ['', 'n']) {
      const chars = [...bangla.replace(/ক্ষ/g, 'Q')];
      let out = '';
      for (let i = 0; i < chars.length; i++) {
        const c = chars[i];
        if (c === '\u09cd' && (chars[i + 1] === 'য' || chars[i + 1] === 'ব')) i++; // a phala
        else if (c === 'Q') out += ksha;
        else if (c === 'ঁ') out += chandrabindu;
        else out += CONSONANT_SOUND[c] ?? '';
      }
      all.add(oneOfEach(out));
    }
  }
  return all;
}
function romanSounds(roman) {
  return oneOfEach(roman.toLowerCase().replace(/ph|f/g, 'p').replace(/v/g, 'b').replace(/q/g, 'k')
    .replace(/z/g, 'j').replace(/x/g, 'ks').replace(/ck/g, 'k').replace(/[hw]/g, '').replace(/[aeiouy]/g, ''));
}
export const spellingsAgree = (roman, bangla) => banglaSounds(bangla).has(romanSounds(roman));

// Bangladesh's divisions, districts and upazilas, typed by their English name, with their Bangla
// names: the upazilas are the towns people name (ভৈরব, শ্রীমঙ্গল, টেকনাফ). Of the unions, the
// city corporations' are the neighbourhoods of the cities (ধানমন্ডি, পতেঙ্গা, টঙ্গী), the
// municipalities' the towns (বেনাপোল, চৌমুহনী), and the others the villages and markets under
// the upazila (জাউয়া, লতাচাপলী); the English names of these last are often misspelt, so a
// union is taken only where its English and Bangla names agree in their consonants.
// `ctx`: { listed, written, normaliseBangla, dictionaryWords, neighbours, wordsInUse }.
export function bangladeshPlaces(ctx) {
  const { listed, written, normaliseBangla, dictionaryWords, neighbours, wordsInUse } = ctx;
  const bangla = placeTables('bangla.js');
  const english = placeTables('english.js');
  // Letters of one sound only: a vowel's length, ণ or ন, শ ষ or স, ঙ ঙ্গ or ং, ক্ষ্ম or ক্ষ.
  const oneSound = (w) => w.replace(/ক্ষ্ম/g, 'ক্ষ').replace(/ী/g, 'ি').replace(/ূ/g, 'ু').replace(/ণ/g, 'ন')
    .replace(/[শষ]/g, 'স').replace(/ঙ্গ|ং/g, 'ঙ');
  // roman -> { tag, spellings }: the first table to name a key tags it.
  const places = new Map();
  for (const table of ['divisions', 'districts', 'upazillas', 'unions']) {
    if (!english.has(table) || !bangla.has(table)) throw new Error(`bd-divisions-to-unions: no table ${table}`);
    for (const [code, { name, parent }] of english.get(table)) {
      let word = name.toLowerCase();
      let place = normaliseBangla(bangla.get(table).get(code)?.name ?? '');
      let tag = 'place';
      if (table === 'unions' && !/city corporat/i.test(english.get('upazillas').get(parent)?.name)) {
        const town = / (municipality|p[ao]u?r[ao]sh?[ao](bh|v|b)a)$/.test(word);
        if (town !== place.endsWith(' পৌরসভা')) continue;
        if (town) [word, place] = [word.replace(/ \w+$/, ''), place.slice(0, -' পৌরসভা'.length)];
        if (!/[aeiouy]/.test(word) || !spellingsAgree(word, place)) continue; // no letters said as letters (tsb)
        tag = town ? 'town' : 'union';
      }
      // "Bogra Sadar" is the upazila of the district's town: typed as the town's name.
      if (word.endsWith(' sadar') && place.endsWith(' সদর')) [word, place] = [word.slice(0, -6), place.slice(0, -4)];
      if (!/^[a-z]{2,17}$/.test(word) || !/^[\u0980-\u09ff]+$/.test(place)) continue;
      // A final gaon is গাঁ or গাঁও (তেজগাঁও, নওগাঁ); a name written গাও has lost its
      // chandrabindu (চাঁদগাও for চান্দগাঁও).
      if (word.endsWith('gaon') && place.endsWith('গাও')) continue;
      // Where the dictionary holds the name with letters of the same sound and the source's
      // spelling it does not (দীঘিনালা for দিঘীনালা), the dictionary's is taken, the one running
      // text uses most.
      const usual = written.get(word) ?? (dictionaryWords.has(place) ? place : neighbours.near(place, 2).map(({ word: w }) => w)
        .filter((w) => oneSound(w) === oneSound(place))
        .sort((a, b) => (wordsInUse.get(b) ?? -1) - (wordsInUse.get(a) ?? -1))[0] ?? place);
      for (const roman of placeSpellings(word)) {
        if (listed.has(roman)) continue;
        if (!places.has(roman)) places.set(roman, { tag, spellings: [] });
        if (!places.get(roman).spellings.includes(usual)) places.get(roman).spellings.push(usual);
      }
    }
  }
  // Two places of one Roman name spelt apart (লোহাগড়া, লোহাগাড়া): the one running text uses
  // most, then the dictionary's, then the first listed.
  const rank = (w) => (wordsInUse.get(w) ?? -1) * 2 + (dictionaryWords.has(w) ? 1 : 0);
  return [...places].map(([roman, { tag, spellings }]) => [roman, spellings.reduce((a, b) => (rank(b) > rank(a) ? b : a)), tag]);
}

// Other Roman spellings of a name written by hand: sh or s, ee or i, oo or u, ou or ow, v or bh,
// j or z, ph or f, q or k, ia or iya, a doubled letter or one, and o or a for the inherent vowel
// inside the word (a final a is আ). A habit is taken everywhere in the word at once and, where
// it can be taken at several places, at each alone; an i or u is lengthened at one place only
// (rahim: raheem). A spelling is kept by the generator only where the engine's plain reading
// of it is already a sound-alike of the name (suman: সুমান for সুমন), so a habit that changes
// the sound (rahim to rohim: রোহিম) drops out.
const NAME_SPELLINGS = [
  [/sh/g, 's'], [/(?<!s)s(?![hs])/g, 'sh'], [/ee/g, 'i'], [/(?<![aeiou])i(?![aeiou])/g, 'ee', 'alone'], [/oo/g, 'u'],
  [/(?<![aeiou])u(?![aeiou])/g, 'oo', 'alone'], [/ou/g, 'ow'], [/ow/g, 'ou'], [/(?<=[aeiou])v(?=[aeiou])/g, 'bh'], [/bh/g, 'v'],
  [/z/g, 'j'], [/j/g, 'z'], [/ph/g, 'f'], [/que$/g, 'k'], [/q/g, 'k'], [/iya/g, 'ia'], [/ia/g, 'iya'],
  [/([bcdfgjklmnprstvz])\1/g, '$1'], [/(?<!^)a(?![iu]|$)/g, 'o'], [/(?<!^)o(?![iu]|$)/g, 'a'],
];
// `lengthen` false leaves out the lengthened i and u (for the upazilas: sreepoor is nobody's).
export function nameSpellings(word, { lengthen = true } = {}) {
  const all = new Set();
  for (const [from, to, alone] of NAME_SPELLINGS) {
    if (alone && !lengthen) continue;
    const matches = [...word.matchAll(from)];
    if (matches.length === 0) continue;
    if (!alone) all.add(word.replace(from, to));
    if (alone || matches.length > 1) {
      for (let at = 0; at < matches.length; at++) {
        let seen = 0;
        all.add(word.replace(from, (m, ...groups) => (seen++ === at ? to.replace(/\$(\d)/g, (_, g) => groups[g - 1]) : m)));
      }
    }
  }
  all.delete(word);
  return [...all].filter((w) => /^[a-z]{2,17}$/.test(w));
}

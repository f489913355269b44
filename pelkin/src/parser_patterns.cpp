// The Velto Phonetic rule table.
#include "pelkin/parser.h"

namespace pelkin {
namespace {

constexpr ContextCondition preceded(CharClass c) {
  return {Side::PrecededBy, true, c, 0};
}
constexpr ContextCondition preceded(char c) {
  return {Side::PrecededBy, false, CharClass::NonLetter, c};
}
constexpr ContextCondition not_preceded(CharClass c) {
  return {Side::NotPrecededBy, true, c, 0};
}
constexpr ContextCondition not_preceded(char c) {
  return {Side::NotPrecededBy, false, CharClass::NonLetter, c};
}
constexpr ContextCondition followed(CharClass c) {
  return {Side::FollowedBy, true, c, 0};
}
constexpr ContextCondition followed(char c) {
  return {Side::FollowedBy, false, CharClass::NonLetter, c};
}
constexpr ContextCondition not_followed(CharClass c) {
  return {Side::NotFollowedBy, true, c, 0};
}
constexpr ContextCondition not_followed(char c) {
  return {Side::NotFollowedBy, false, CharClass::NonLetter, c};
}

constexpr CharClass kVowel = CharClass::Vowel;
constexpr CharClass kConsonant = CharClass::Consonant;
constexpr CharClass kNonLetter = CharClass::NonLetter;
constexpr CharClass kDigit = CharClass::Digit;

// "র" + ZWJ + "্য": the ra-phala-free ya-phala after ra.
#define RA_JOINED_YA "\u09B0\u200D\u09CD\u09AF"

// Conditions, one array per alternative.
constexpr ContextCondition kDotDigit[] = {followed(kDigit)};
constexpr ContextCondition kNotAfterConsonant[] = {not_preceded(kConsonant)};
constexpr ContextCondition kAfterNonLetter[] = {preceded(kNonLetter)};
constexpr ContextCondition kRaPhalaYa[] = {preceded(kConsonant), not_preceded('r'),
                                           not_preceded('y'), not_preceded('w'), not_preceded('x')};
constexpr ContextCondition kRrReph[] = {not_preceded(kConsonant), not_followed(kVowel),
                                        not_followed('r'), not_followed(kNonLetter)};
constexpr ContextCondition kRrPhala[] = {preceded(kConsonant), not_preceded('r')};
constexpr ContextCondition kRPhala[] = {preceded(kConsonant), not_preceded('r'), not_preceded('y'),
                                        not_preceded('w'),    not_preceded('x'), not_preceded('Z')};
constexpr ContextCondition kVowelStart[] = {not_preceded(kConsonant), not_followed('`')};
constexpr ContextCondition kVowelAfterNonLetter[] = {preceded(kNonLetter), not_followed('`')};
constexpr ContextCondition kOAfterVowel[] = {preceded(kVowel), not_preceded('o')};
constexpr ContextCondition kOAfterO[] = {preceded(kVowel), preceded('o')};
constexpr ContextCondition kAAfterVowel[] = {not_preceded(kConsonant), not_preceded('a'),
                                             not_followed('`')};
constexpr ContextCondition kAAfterA[] = {preceded('a'), not_followed('`')};
constexpr ContextCondition kYAfterVowel[] = {not_preceded(kConsonant), not_preceded(kNonLetter)};
constexpr ContextCondition kWStart[] = {preceded(kNonLetter), followed(kVowel)};
constexpr ContextCondition kAfterConsonant[] = {preceded(kConsonant)};

// Alternatives, one array per rule.
constexpr ContextualOutput kDot[] = {{kDotDigit, "."}};
constexpr ContextualOutput kOI[] = {{kNotAfterConsonant, "ঐ"}, {kAfterNonLetter, "ঐ"}};
constexpr ContextualOutput kOU[] = {{kNotAfterConsonant, "ঔ"}, {kAfterNonLetter, "ঔ"}};
constexpr ContextualOutput kO[] = {{kNotAfterConsonant, "ও"}, {kAfterNonLetter, "ও"}};
constexpr ContextualOutput kRri[] = {{kNotAfterConsonant, "ঋ"}, {kAfterNonLetter, "ঋ"}};
constexpr ContextualOutput kRaYa[] = {{kRaPhalaYa, "্র্য"}};
constexpr ContextualOutput kRr[] = {{kRrReph, "র্"}, {kRrPhala, "্রর"}};
constexpr ContextualOutput kR[] = {{kRPhala, "্র"}};
constexpr ContextualOutput kOo[] = {{kVowelStart, "উ"}, {kVowelAfterNonLetter, "উ"}};
constexpr ContextualOutput kSmallO[] = {
    {kOAfterVowel, "ও"}, {kOAfterO, "অ"}, {kAfterNonLetter, "অ"}};
constexpr ContextualOutput kA[] = {
    {kVowelAfterNonLetter, "আ"}, {kAAfterVowel, "য়া"}, {kAAfterA, "আ"}};
constexpr ContextualOutput kI[] = {{kVowelStart, "ই"}, {kVowelAfterNonLetter, "ই"}};
constexpr ContextualOutput kCapitalI[] = {{kVowelStart, "ঈ"}, {kVowelAfterNonLetter, "ঈ"}};
constexpr ContextualOutput kU[] = {{kVowelStart, "উ"}, {kVowelAfterNonLetter, "উ"}};
constexpr ContextualOutput kCapitalU[] = {{kVowelStart, "ঊ"}, {kVowelAfterNonLetter, "ঊ"}};
constexpr ContextualOutput kEe[] = {{kVowelStart, "ঈ"}, {kVowelAfterNonLetter, "ঈ"}};
constexpr ContextualOutput kE[] = {{kVowelStart, "এ"}, {kVowelAfterNonLetter, "এ"}};
constexpr ContextualOutput kY[] = {{kYAfterVowel, "য়"}, {kAfterNonLetter, "ইয়"}};
constexpr ContextualOutput kW[] = {{kWStart, "ওয়"}, {kAfterConsonant, "্ব"}};
constexpr ContextualOutput kX[] = {{kAfterNonLetter, "এক্স"}};

} // namespace

const std::array<TranscriptionPattern, VELTO_PATTERN_COUNT> VELTO_PATTERNS = {{
    // Plain rules, in byte order.
    {"$", {}, "৳"},
    {",", {}, ","},
    {"..", {}, "।।"},
    {"...", {}, "..."},
    {"0", {}, "০"},
    {"1", {}, "১"},
    {"2", {}, "২"},
    {"3", {}, "৩"},
    {"4", {}, "৪"},
    {"5", {}, "৫"},
    {"6", {}, "৬"},
    {"7", {}, "৭"},
    {"8", {}, "৮"},
    {"9", {}, "৯"},
    {":", {}, "ঃ"},
    {"D", {}, "ড"},
    {"DD", {}, "ড্ড"},
    {"Dh", {}, "ঢ"},
    {"G", {}, "গ"},
    {"GG", {}, "জ্ঞ"},
    {"GN", {}, "গ্ণ"},
    {"Gdh", {}, "গ্ধ"},
    {"Gg", {}, "জ্ঞ"},
    {"Gh", {}, "ঘ"},
    {"Ghn", {}, "ঘ্ন"},
    {"Gl", {}, "গ্ল"},
    {"Gm", {}, "গ্ম"},
    {"Gn", {}, "গ্ন"},
    {"J", {}, "জ"},
    {"N", {}, "ণ"},
    {"ND", {}, "ণ্ড"},
    {"NDh", {}, "ণ্ঢ"},
    {"NG", {}, "ঞ"},
    {"NGc", {}, "ঞ্চ"},
    {"NGch", {}, "ঞ্ছ"},
    {"NGj", {}, "ঞ্জ"},
    {"NGjh", {}, "ঞ্ঝ"},
    {"NGr", {}, "ঞর"},
    {"NN", {}, "ণ্ণ"},
    {"NT", {}, "ণ্ট"},
    {"NTh", {}, "ণ্ঠ"},
    {"Ng", {}, "ঙ"},
    {"Ngg", {}, "ঙ্গ"},
    {"Nggh", {}, "ঙ্ঘ"},
    {"Ngk", {}, "ঙ্ক"},
    {"NgkSh", {}, "ঙ্ক্ষ"},
    {"Ngkh", {}, "ঙ্খ"},
    {"Ngkkh", {}, "ঙ্ক্ষ"},
    {"Ngkx", {}, "ঙ্ক্ষ"},
    {"Ngm", {}, "ঙ্ম"},
    {"Ngr", {}, "ঙর"},
    {"Ngx", {}, "ঙ্ষ"},
    {"Nm", {}, "ণ্ম"},
    {"Nn", {}, "ণ্ন"},
    {"R", {}, "ড়"},
    {"Rg", {}, "ড়্গ"},
    {"Rh", {}, "ঢ়"},
    {"S", {}, "শ"},
    {"Sc", {}, "শ্চ"},
    {"Sch", {}, "শ্ছ"},
    {"Sh", {}, "ষ"},
    {"ShN", {}, "ষ্ণ"},
    {"ShT", {}, "ষ্ট"},
    {"ShTh", {}, "ষ্ঠ"},
    {"Shf", {}, "ষ্ফ"},
    {"Shk", {}, "ষ্ক"},
    {"Shm", {}, "ষ্ম"},
    {"Shp", {}, "ষ্প"},
    {"Shph", {}, "ষ্ফ"},
    {"Sl", {}, "শ্ল"},
    {"Sm", {}, "শ্ম"},
    {"Sn", {}, "শ্ন"},
    {"St", {}, "শ্ত"},
    {"T", {}, "ট"},
    {"TT", {}, "ট্ট"},
    {"Th", {}, "ঠ"},
    {"Tm", {}, "ট্ম"},
    {"Y", {}, "য়"},
    {"Z", {}, "্য"},
    {"^", {}, "ঁ"},
    {"aZ", {}, "অ্যা"},
    {"b", {}, "ব"},
    {"bb", {}, "ব্ব"},
    {"bd", {}, "ব্দ"},
    {"bdh", {}, "ব্ধ"},
    {"bh", {}, "ভ"},
    {"bhl", {}, "ভ্ল"},
    {"bj", {}, "ব্জ"},
    {"bl", {}, "ব্ল"},
    {"c", {}, "চ"},
    {"cNG", {}, "চ্ঞ"},
    {"cc", {}, "চ্চ"},
    {"cch", {}, "চ্ছ"},
    {"ch", {}, "ছ"},
    {"d", {}, "দ"},
    {"dbh", {}, "দ্ভ"},
    {"dd", {}, "দ্দ"},
    {"ddh", {}, "দ্ধ"},
    {"dg", {}, "দ্গ"},
    {"dgh", {}, "দ্ঘ"},
    {"dh", {}, "ধ"},
    {"dhm", {}, "ধ্ম"},
    {"dhn", {}, "ধ্ন"},
    {"dm", {}, "দ্ম"},
    {"dv", {}, "দ্ভ"},
    {"f", {}, "ফ"},
    {"fl", {}, "ফ্ল"},
    {"g", {}, "গ"},
    {"gG", {}, "জ্ঞ"},
    {"gN", {}, "গ্ণ"},
    {"gdh", {}, "গ্ধ"},
    {"gg", {}, "জ্ঞ"},
    {"gh", {}, "ঘ"},
    {"ghn", {}, "ঘ্ন"},
    {"gl", {}, "গ্ল"},
    {"gm", {}, "গ্ম"},
    {"gn", {}, "গ্ন"},
    {"h", {}, "হ"},
    {"hN", {}, "হ্ণ"},
    {"hl", {}, "হ্ল"},
    {"hm", {}, "হ্ম"},
    {"hn", {}, "হ্ন"},
    {"j", {}, "জ"},
    {"jNG", {}, "জ্ঞ"},
    {"jh", {}, "ঝ"},
    {"jj", {}, "জ্জ"},
    {"jjh", {}, "জ্ঝ"},
    {"k", {}, "ক"},
    {"kSh", {}, "ক্ষ"},
    {"kShN", {}, "ক্ষ্ণ"},
    {"kShm", {}, "ক্ষ্ম"},
    {"kT", {}, "ক্ট"},
    {"kh", {}, "খ"},
    {"kk", {}, "ক্ক"},
    {"kkh", {}, "ক্ষ"},
    {"kkhN", {}, "ক্ষ্ণ"},
    {"kkhm", {}, "ক্ষ্ম"},
    {"kl", {}, "ক্ল"},
    {"ks", {}, "ক্স"},
    {"ksh", {}, "কশ"},
    {"kt", {}, "ক্ত"},
    {"kx", {}, "ক্ষ"},
    {"kxN", {}, "ক্ষ্ণ"},
    {"kxm", {}, "ক্ষ্ম"},
    {"l", {}, "ল"},
    {"lD", {}, "ল্ড"},
    {"lT", {}, "ল্ট"},
    {"lb", {}, "ল্ব"},
    {"lbh", {}, "ল্ভ"},
    {"ldh", {}, "ল্ধ"},
    {"lg", {}, "ল্গ"},
    {"lgh", {}, "লঘ"},
    {"lk", {}, "ল্ক"},
    {"lkh", {}, "লখ"},
    {"ll", {}, "ল্ল"},
    {"lm", {}, "ল্ম"},
    {"lp", {}, "ল্প"},
    {"lph", {}, "লফ"},
    {"lv", {}, "ল্ভ"},
    {"m", {}, "ম"},
    {"mb", {}, "ম্ব"},
    {"mbh", {}, "ম্ভ"},
    {"mf", {}, "ম্ফ"},
    {"ml", {}, "ম্ল"},
    {"mm", {}, "ম্ম"},
    {"mn", {}, "ম্ন"},
    {"mp", {}, "ম্প"},
    {"mph", {}, "ম্ফ"},
    {"mpl", {}, "মপ্ল"},
    {"mth", {}, "ম্থ"},
    {"mv", {}, "ম্ভ"},
    {"n", {}, "ন"},
    {"nD", {}, "ন্ড"},
    {"nT", {}, "ন্ট"},
    {"nTh", {}, "ন্ঠ"},
    {"nc", {}, "ঞ্চ"},
    {"nch", {}, "ঞ্ছ"},
    {"nd", {}, "ন্দ"},
    {"ndh", {}, "ন্ধ"},
    {"ng", {}, "ং"},
    {"ngI", {}, "ঙ্গী"},
    {"ngO", {}, "ঙ্গো"},
    {"ngOI", {}, "ঙ্গৈ"},
    {"ngOU", {}, "ঙ্গৌ"},
    {"ngU", {}, "ঙ্গূ"},
    {"nga", {}, "ঙ্গা"},
    {"nge", {}, "ঙ্গে"},
    {"ngh", {}, "ঙ্ঘ"},
    {"ngi", {}, "ঙ্গি"},
    {"ngo", {}, "ঙ্গ"},
    {"ngr", {}, "ংর"},
    {"ngu", {}, "ঙ্গু"},
    {"nj", {}, "ঞ্জ"},
    {"njh", {}, "ঞ্ঝ"},
    {"nk", {}, "ঙ্ক"},
    {"nkh", {}, "ঙ্খ"},
    {"nm", {}, "ন্ম"},
    {"nn", {}, "ন্ন"},
    {"ns", {}, "ন্স"},
    {"nsh", {}, "নশ"},
    {"nt", {}, "ন্ত"},
    {"nth", {}, "ন্থ"},
    {"oZ", {}, "অ্য"},
    {"p", {}, "প"},
    {"pT", {}, "প্ট"},
    {"ph", {}, "ফ"},
    {"phl", {}, "ফ্ল"},
    {"pl", {}, "প্ল"},
    {"pn", {}, "প্ন"},
    {"pp", {}, "প্প"},
    {"ps", {}, "প্স"},
    {"psh", {}, "পশ"},
    {"pt", {}, "প্ত"},
    {"q", {}, "ক"},
    {"s", {}, "স"},
    {"sT", {}, "স্ট"},
    {"sf", {}, "স্ফ"},
    {"sh", {}, "শ"},
    {"shc", {}, "শ্চ"},
    {"shch", {}, "শ্ছ"},
    {"shl", {}, "শ্ল"},
    {"shm", {}, "শ্ম"},
    {"shn", {}, "শ্ন"},
    {"sht", {}, "শ্ত"},
    {"sk", {}, "স্ক"},
    {"skh", {}, "স্খ"},
    {"skl", {}, "স্ক্ল"},
    {"sl", {}, "স্ল"},
    {"sm", {}, "স্ম"},
    {"sn", {}, "স্ন"},
    {"sp", {}, "স্প"},
    {"sph", {}, "স্ফ"},
    {"spl", {}, "স্প্ল"},
    {"st", {}, "স্ত"},
    {"sth", {}, "স্থ"},
    {"t", {}, "ত"},
    {"th", {}, "থ"},
    {"tm", {}, "ত্ম"},
    {"tn", {}, "ত্ন"},
    {"tt", {}, "ত্ত"},
    {"tth", {}, "ত্থ"},
    {"v", {}, "ভ"},
    {"vl", {}, "ভ্ল"},
    {"z", {}, "য"},
    // Rules whose pattern holds the backtick, which ends a vowel sign or cancels a default.
    {".`", {}, "."},
    {":`", {}, ":"},
    {"I`", {}, "ী"},
    {"OI`", {}, "ৈ"},
    {"OU`", {}, "ৌ"},
    {"O`", {}, "ো"},
    {"U`", {}, "ূ"},
    {"^`", {}, "^"},
    {"`", {}, ""},
    {"a`", {}, "া"},
    {"e`", {}, "ে"},
    {"ee`", {}, "ী"},
    {"i`", {}, "ি"},
    {"o`", {}, ""},
    {"oo`", {}, "ু"},
    {"rri`", {}, "ৃ"},
    {"t``", {}, "ৎ"},
    {"u`", {}, "ু"},
    // Outputs with an invisible joiner.
    {"rrZ", {}, "\u09B0" RA_JOINED_YA},
    {"rry", {}, "\u09B0" RA_JOINED_YA},
    {",,", {}, "\u09CD\u200C"},
    // Rules with context-dependent outputs.
    {".", kDot, "।"},
    {"OI", kOI, "ৈ"},
    {"OU", kOU, "ৌ"},
    {"O", kO, "ো"},
    {"rri", kRri, "ৃ"},
    {"rZ", kRaYa, RA_JOINED_YA},
    {"ry", kRaYa, RA_JOINED_YA},
    {"rr", kRr, "রর"},
    {"r", kR, "র"},
    {"oo", kOo, "ু"},
    {"o", kSmallO, ""},
    {"a", kA, "া"},
    {"i", kI, "ি"},
    {"I", kCapitalI, "ী"},
    {"u", kU, "ু"},
    {"U", kCapitalU, "ূ"},
    {"ee", kEe, "ী"},
    {"e", kE, "ে"},
    {"y", kY, "্য"},
    {"w", kW, "ও"},
    {"x", kX, "ক্স"},
}};

#undef RA_JOINED_YA

} // namespace pelkin

// The Qirel groups, typed in as data. [ZWNJ] is \u200C, [ZWJ] is \u200D.
#include "pelkin/qirel.h"

#include <cstdlib>

namespace pelkin {
namespace {

constexpr QirelEntry kVowel[] = {
    {"o", "অ"},        {"oo", "ঽ"},          {"fuf", "\u200Cু"}, {"fuuf", "\u200Cূ"},
    {"fqf", "\u200Cৃ"}, {"fa", "া"},          {"a", "আ"},        {"fi", "ি"},
    {"i", "ই"},        {"fii", "ী"},         {"ii", "ঈ"},       {"fu", "ু"},
    {"u", "উ"},        {"fuu", "ূ"},          {"uu", "ঊ"},       {"fq", "ৃ"},
    {"q", "ঋ"},        {"fe", "ে"},          {"e", "এ"},        {"foi", "ৈ"},
    {"oi", "ঐ"},       {"fw", "ো"},          {"w", "ও"},        {"fou", "ৌ"},
    {"ou", "ঔ"},       {"fae", "্যা"},        {"ae", "অ্যা"},     {"wa", "ওয়া"},
    {"fwa", "োয়া"},    {"wae", "ওয়্যা"},      {"we", "ওয়ে"},     {"fwe", "োয়ে"},
    {"ngo", "ঙ"},      {"nga", "ঙা"},        {"ngi", "ঙি"},     {"ngii", "ঙী"},
    {"ngu", "ঙু"},      {"nguff", "ঙ\u200Cু"}, {"nguu", "ঙূ"},     {"nguuff", "ঙ\u200Cূ"},
    {"ngq", "ঙৃ"},      {"nge", "ঙে"},        {"ngoi", "ঙৈ"},    {"ngw", "ঙো"},
    {"ngou", "ঙৌ"},    {"ngae", "ঙ্যা"},
};

constexpr QirelEntry kConsonant[] = {
    {"k", "ক"},  {"kh", "খ"},  {"g", "গ"},      {"gh", "ঘ"},      {"c", "চ"},        {"ch", "ছ"},
    {"j", "জ"},  {"jh", "ঝ"},  {"nff", "ঞ"},    {"tf", "ট"},      {"tff", "ঠ"},      {"tfh", "ঠ"},
    {"df", "ড"}, {"dff", "ঢ"}, {"dfh", "ঢ"},    {"nf", "ণ"},      {"t", "ত"},        {"th", "থ"},
    {"d", "দ"},  {"dh", "ধ"},  {"n", "ন"},      {"p", "প"},       {"ph", "ফ"},       {"b", "ব"},
    {"v", "ভ"},  {"m", "ম"},   {"z", "য"},      {"l", "ল"},       {"sh", "শ"},       {"sf", "ষ"},
    {"s", "স"},  {"h", "হ"},   {"y", "\u09DF"}, {"rf", "\u09DC"}, {"rff", "\u09DD"}, {",,", "়"},
};

constexpr QirelConjunct kConjunct[] = {
    {"kk", "ক্ক", ConjunctForm::Joined},           {"ktf", "ক্ট", ConjunctForm::Joined},
    {"ktfr", "ক্ট্র", ConjunctForm::Joined},        {"kt", "ক্ত", ConjunctForm::Joined},
    {"ktr", "ক্ত্র", ConjunctForm::Joined},         {"kb", "ক্ব", ConjunctForm::Joined},
    {"km", "ক্ম", ConjunctForm::Joined},           {"kz", "ক্য", ConjunctForm::Joined},
    {"kr", "ক্র", ConjunctForm::Joined},           {"kl", "ক্ল", ConjunctForm::Joined},
    {"kf", "ক্ষ", ConjunctForm::Joined},           {"ksf", "ক্ষ", ConjunctForm::Joined},
    {"kkh", "ক্ষ", ConjunctForm::Joined},          {"kfnf", "ক্ষ্ণ", ConjunctForm::Joined},
    {"ksfnf", "ক্ষ্ণ", ConjunctForm::Joined},       {"kkhnf", "ক্ষ্ণ", ConjunctForm::Joined},
    {"kfb", "ক্ষ্ব", ConjunctForm::Joined},         {"ksfb", "ক্ষ্ব", ConjunctForm::Joined},
    {"kkhb", "ক্ষ্ব", ConjunctForm::Joined},        {"kfm", "ক্ষ্ম", ConjunctForm::Joined},
    {"kkhm", "ক্ষ্ম", ConjunctForm::Joined},        {"ksfm", "ক্ষ্ম", ConjunctForm::Joined},
    {"kfz", "ক্ষ্য", ConjunctForm::Joined},         {"ksfz", "ক্ষ্য", ConjunctForm::Joined},
    {"kkhz", "ক্ষ্য", ConjunctForm::Joined},        {"ks", "ক্স", ConjunctForm::Joined},
    {"khz", "খ্য", ConjunctForm::Joined},          {"khr", "খ্র", ConjunctForm::Joined},
    {"gdh", "গ্ধ", ConjunctForm::Joined},          {"gdhz", "গ্ধ্য", ConjunctForm::Joined},
    {"gdhr", "গ্ধ্র", ConjunctForm::Joined},        {"gn", "গ্ন", ConjunctForm::Joined},
    {"gnz", "গ্ন্য", ConjunctForm::Joined},         {"gb", "গ্ব", ConjunctForm::Joined},
    {"gm", "গ্ম", ConjunctForm::Joined},           {"gz", "গ্য", ConjunctForm::Joined},
    {"gr", "গ্র", ConjunctForm::Joined},           {"grz", "গ্র্য", ConjunctForm::Joined},
    {"gl", "গ্ল", ConjunctForm::Joined},           {"ghn", "ঘ্ন", ConjunctForm::Joined},
    {"ghr", "ঘ্র", ConjunctForm::Joined},          {"ngk", "ঙ্ক", ConjunctForm::Joined},
    {"ngkz", "ঙ্ক্য", ConjunctForm::Joined},        {"ngkr", "ঙ্ক্র", ConjunctForm::Joined},
    {"ngkkh", "ঙ্ক্ষ", ConjunctForm::Joined},       {"ngksf", "ঙ্ক্ষ", ConjunctForm::Joined},
    {"ngkh", "ঙ্খ", ConjunctForm::Joined},         {"ngg", "ঙ্গ", ConjunctForm::Joined},
    {"nggz", "ঙ্গ্য", ConjunctForm::Joined},        {"nggh", "ঙ্ঘ", ConjunctForm::Joined},
    {"ngghz", "ঙ্ঘ্য", ConjunctForm::Joined},       {"ngghr", "ঙ্ঘ্র", ConjunctForm::Joined},
    {"ngm", "ঙ্ম", ConjunctForm::Joined},          {"cc", "চ্চ", ConjunctForm::Joined},
    {"cch", "চ্ছ", ConjunctForm::Joined},          {"cchb", "চ্ছ্ব", ConjunctForm::Joined},
    {"cchr", "চ্ছ্র", ConjunctForm::Joined},        {"cnff", "চ্ঞ", ConjunctForm::Joined},
    {"cb", "চ্ব", ConjunctForm::Joined},           {"cz", "চ্য", ConjunctForm::Joined},
    {"jj", "জ্জ", ConjunctForm::Joined},           {"jjb", "জ্জ্ব", ConjunctForm::Joined},
    {"jjh", "জ্ঝ", ConjunctForm::Joined},          {"jnff", "জ্ঞ", ConjunctForm::Joined},
    {"gg", "জ্ঞ", ConjunctForm::Joined},           {"jb", "জ্ব", ConjunctForm::Joined},
    {"jz", "জ্য", ConjunctForm::Joined},           {"jr", "জ্র", ConjunctForm::Joined},
    {"nc", "ঞ্চ", ConjunctForm::Joined},           {"nffc", "ঞ্চ", ConjunctForm::Joined},
    {"nj", "ঞ্জ", ConjunctForm::Joined},           {"nffj", "ঞ্জ", ConjunctForm::Joined},
    {"njh", "ঞ্ঝ", ConjunctForm::Joined},          {"nffjh", "ঞ্ঝ", ConjunctForm::Joined},
    {"nch", "ঞ্ছ", ConjunctForm::Joined},          {"nffch", "ঞ্ছ", ConjunctForm::Joined},
    {"tftf", "ট্ট", ConjunctForm::Joined},         {"tfb", "ট্ব", ConjunctForm::Joined},
    {"tfm", "ট্ম", ConjunctForm::Joined},          {"tfz", "ট্য", ConjunctForm::Joined},
    {"tfr", "ট্র", ConjunctForm::Joined},          {"dfdf", "ড্ড", ConjunctForm::Joined},
    {"dfb", "ড্ব", ConjunctForm::Joined},          {"dfz", "ড্য", ConjunctForm::Joined},
    {"dfr", "ড্র", ConjunctForm::Joined},          {"dffz", "ঢ্য", ConjunctForm::Joined},
    {"dfhz", "ঢ্য", ConjunctForm::Joined},         {"dffr", "ঢ্র", ConjunctForm::Joined},
    {"dfhr", "ঢ্র", ConjunctForm::Joined},         {"nftf", "ণ্ট", ConjunctForm::Joined},
    {"nftff", "ণ্ঠ", ConjunctForm::Joined},        {"nftfh", "ণ্ঠ", ConjunctForm::Joined},
    {"nftffz", "ণ্ঠ্য", ConjunctForm::Joined},      {"nftfhz", "ণ্ঠ্য", ConjunctForm::Joined},
    {"nfdf", "ণ্ড", ConjunctForm::Joined},         {"nfdfz", "ণ্ড্য", ConjunctForm::Joined},
    {"nfdfr", "ণ্ড্র", ConjunctForm::Joined},       {"nfdff", "ণ্ঢ", ConjunctForm::Joined},
    {"nfdfh", "ণ্ঢ", ConjunctForm::Joined},        {"nfnf", "ণ্ণ", ConjunctForm::Joined},
    {"nfb", "ণ্ব", ConjunctForm::Joined},          {"nfm", "ণ্ম", ConjunctForm::Joined},
    {"nfz", "ণ্য", ConjunctForm::Joined},          {"tt", "ত্ত", ConjunctForm::Joined},
    {"ttb", "ত্ত্ব", ConjunctForm::Joined},         {"ttz", "ত্ত্য", ConjunctForm::Joined},
    {"tth", "ত্থ", ConjunctForm::Joined},          {"tn", "ত্ন", ConjunctForm::Joined},
    {"tb", "ত্ব", ConjunctForm::Joined},           {"tm", "ত্ম", ConjunctForm::Joined},
    {"tmz", "ত্ম্য", ConjunctForm::Joined},         {"tz", "ত্য", ConjunctForm::Joined},
    {"tr", "ত্র", ConjunctForm::Joined},           {"trz", "ত্র্য", ConjunctForm::Joined},
    {"thb", "থ্ব", ConjunctForm::Joined},          {"thz", "থ্য", ConjunctForm::Joined},
    {"thr", "থ্র", ConjunctForm::Joined},          {"dd", "দ্দ", ConjunctForm::Joined},
    {"ddb", "দ্দ্ব", ConjunctForm::Joined},         {"ddh", "দ্ধ", ConjunctForm::Joined},
    {"db", "দ্ব", ConjunctForm::Joined},           {"dv", "দ্ভ", ConjunctForm::Joined},
    {"dvr", "দ্ভ্র", ConjunctForm::Joined},         {"dm", "দ্ম", ConjunctForm::Joined},
    {"dz", "দ্য", ConjunctForm::Joined},           {"dr", "দ্র", ConjunctForm::Joined},
    {"drz", "দ্র্য", ConjunctForm::Joined},         {"dhn", "ধ্ন", ConjunctForm::Joined},
    {"dhb", "ধ্ব", ConjunctForm::Joined},          {"dhm", "ধ্ম", ConjunctForm::Joined},
    {"dhz", "ধ্য", ConjunctForm::Joined},          {"dhr", "ধ্র", ConjunctForm::Joined},
    {"ntf", "ন্ট", ConjunctForm::Joined},          {"ntfr", "ন্ট্র", ConjunctForm::Joined},
    {"ntff", "ন্ঠ", ConjunctForm::Joined},         {"ntfh", "ন্ঠ", ConjunctForm::Joined},
    {"ndf", "ন্ড", ConjunctForm::Joined},          {"ndfr", "ন্ড্র", ConjunctForm::Joined},
    {"nt", "ন্ত", ConjunctForm::Joined},           {"ntb", "ন্ত্ব", ConjunctForm::Joined},
    {"ntr", "ন্ত্র", ConjunctForm::Joined},         {"ntrz", "ন্ত্র্য", ConjunctForm::Joined},
    {"nth", "ন্থ", ConjunctForm::Joined},          {"nthr", "ন্থ্র", ConjunctForm::Joined},
    {"nd", "ন্দ", ConjunctForm::Joined},           {"ndb", "ন্দ্ব", ConjunctForm::Joined},
    {"ndz", "ন্দ্য", ConjunctForm::Joined},         {"ndr", "ন্দ্র", ConjunctForm::Joined},
    {"ndh", "ন্ধ", ConjunctForm::Joined},          {"ndhz", "ন্ধ্য", ConjunctForm::Joined},
    {"ndhr", "ন্ধ্র", ConjunctForm::Joined},        {"nn", "ন্ন", ConjunctForm::Joined},
    {"nb", "ন্ব", ConjunctForm::Joined},           {"nm", "ন্ম", ConjunctForm::Joined},
    {"nz", "ন্য", ConjunctForm::Joined},           {"ns", "ন্স", ConjunctForm::Joined},
    {"ptf", "প্ট", ConjunctForm::Joined},          {"pt", "প্ত", ConjunctForm::Joined},
    {"pn", "প্ন", ConjunctForm::Joined},           {"pp", "প্প", ConjunctForm::Joined},
    {"pz", "প্য", ConjunctForm::Joined},           {"pr", "প্র", ConjunctForm::Joined},
    {"pl", "প্ল", ConjunctForm::Joined},           {"ps", "প্স", ConjunctForm::Joined},
    {"phr", "ফ্র", ConjunctForm::Joined},          {"phl", "ফ্ল", ConjunctForm::Joined},
    {"bj", "ব্জ", ConjunctForm::Joined},           {"bd", "ব্দ", ConjunctForm::Joined},
    {"bdh", "ব্ধ", ConjunctForm::Joined},          {"bb", "ব্ব", ConjunctForm::Joined},
    {"bz", "ব্য", ConjunctForm::Joined},           {"br", "ব্র", ConjunctForm::Joined},
    {"bl", "ব্ল", ConjunctForm::Joined},           {"vb", "ভ্ব", ConjunctForm::Joined},
    {"vz", "ভ্য", ConjunctForm::Joined},           {"vr", "ভ্র", ConjunctForm::Joined},
    {"vl", "ভ্ল", ConjunctForm::Joined},           {"mn", "ম্ন", ConjunctForm::Joined},
    {"mp", "ম্প", ConjunctForm::Joined},           {"mpr", "ম্প্র", ConjunctForm::Joined},
    {"mph", "ম্ফ", ConjunctForm::Joined},          {"mb", "ম্ব", ConjunctForm::Joined},
    {"mbr", "ম্ব্র", ConjunctForm::Joined},         {"mv", "ম্ভ", ConjunctForm::Joined},
    {"mvr", "ম্ভ্র", ConjunctForm::Joined},         {"mm", "ম্ম", ConjunctForm::Joined},
    {"mz", "ম্য", ConjunctForm::Joined},           {"mr", "ম্র", ConjunctForm::Joined},
    {"ml", "ম্ল", ConjunctForm::Joined},           {"zz", "য্য", ConjunctForm::Joined},
    {"lk", "ল্ক", ConjunctForm::Joined},           {"lkz", "ল্ক্য", ConjunctForm::Joined},
    {"lg", "ল্গ", ConjunctForm::Joined},           {"ltf", "ল্ট", ConjunctForm::Joined},
    {"ldf", "ল্ড", ConjunctForm::Joined},          {"lp", "ল্প", ConjunctForm::Joined},
    {"lph", "ল্ফ", ConjunctForm::Joined},          {"lb", "ল্ব", ConjunctForm::Joined},
    {"lm", "ল্ম", ConjunctForm::Joined},           {"lz", "ল্য", ConjunctForm::Joined},
    {"ll", "ল্ল", ConjunctForm::Joined},           {"shc", "শ্চ", ConjunctForm::Joined},
    {"shch", "শ্ছ", ConjunctForm::Joined},         {"shn", "শ্ন", ConjunctForm::Joined},
    {"shb", "শ্ব", ConjunctForm::Joined},          {"shm", "শ্ম", ConjunctForm::Joined},
    {"shz", "শ্য", ConjunctForm::Joined},          {"shr", "শ্র", ConjunctForm::Joined},
    {"shl", "শ্ল", ConjunctForm::Joined},          {"sfk", "ষ্ক", ConjunctForm::Joined},
    {"sfkr", "ষ্ক্র", ConjunctForm::Joined},        {"sftf", "ষ্ট", ConjunctForm::Joined},
    {"sftfz", "ষ্ট্য", ConjunctForm::Joined},       {"sftfr", "ষ্ট্র", ConjunctForm::Joined},
    {"sftff", "ষ্ঠ", ConjunctForm::Joined},        {"sftfh", "ষ্ঠ", ConjunctForm::Joined},
    {"sftffz", "ষ্ঠ্য", ConjunctForm::Joined},      {"sftfhz", "ষ্ঠ্য", ConjunctForm::Joined},
    {"sfnf", "ষ্ণ", ConjunctForm::Joined},         {"sfp", "ষ্প", ConjunctForm::Joined},
    {"sfpr", "ষ্প্র", ConjunctForm::Joined},        {"sfph", "ষ্ফ", ConjunctForm::Joined},
    {"sfb", "ষ্ব", ConjunctForm::Joined},          {"sfm", "ষ্ম", ConjunctForm::Joined},
    {"sfz", "ষ্য", ConjunctForm::Joined},          {"sk", "স্ক", ConjunctForm::Joined},
    {"skr", "স্ক্র", ConjunctForm::Joined},         {"skh", "স্খ", ConjunctForm::Joined},
    {"stf", "স্ট", ConjunctForm::Joined},          {"stfr", "স্ট্র", ConjunctForm::Joined},
    {"st", "স্ত", ConjunctForm::Joined},           {"stb", "স্ত্ব", ConjunctForm::Joined},
    {"stz", "স্ত্য", ConjunctForm::Joined},         {"str", "স্ত্র", ConjunctForm::Joined},
    {"sth", "স্থ", ConjunctForm::Joined},          {"sthz", "স্থ্য", ConjunctForm::Joined},
    {"sn", "স্ন", ConjunctForm::Joined},           {"sp", "স্প", ConjunctForm::Joined},
    {"spr", "স্প্র", ConjunctForm::Joined},         {"spl", "স্প্ল", ConjunctForm::Joined},
    {"sph", "স্ফ", ConjunctForm::Joined},          {"sb", "স্ব", ConjunctForm::Joined},
    {"sm", "স্ম", ConjunctForm::Joined},           {"sz", "স্য", ConjunctForm::Joined},
    {"sr", "স্র", ConjunctForm::Joined},           {"sl", "স্ল", ConjunctForm::Joined},
    {"hn", "হ্ন", ConjunctForm::Joined},           {"hnf", "হ্ণ", ConjunctForm::Joined},
    {"hb", "হ্ব", ConjunctForm::Joined},           {"hm", "হ্ম", ConjunctForm::Joined},
    {"hz", "হ্য", ConjunctForm::Joined},           {"hr", "হ্র", ConjunctForm::Joined},
    {"hl", "হ্ল", ConjunctForm::Joined},           {"ksh", "কশ", ConjunctForm::SideBySide},
    {"nsh", "নশ", ConjunctForm::SideBySide},      {"psh", "পশ", ConjunctForm::SideBySide},
    {"ld", "লদ", ConjunctForm::SideBySide},       {"gd", "গদ", ConjunctForm::SideBySide},
    {"ngkk", "ঙ্কক", ConjunctForm::SideBySide},    {"ngks", "ঙ্কস", ConjunctForm::SideBySide},
    {"cn", "চন", ConjunctForm::SideBySide},       {"cnf", "চণ", ConjunctForm::SideBySide},
    {"jn", "জন", ConjunctForm::SideBySide},       {"jnf", "জণ", ConjunctForm::SideBySide},
    {"tft", "টত", ConjunctForm::SideBySide},      {"dfd", "ডদ", ConjunctForm::SideBySide},
    {"nft", "ণত", ConjunctForm::SideBySide},      {"nfd", "ণদ", ConjunctForm::SideBySide},
    {"lt", "লত", ConjunctForm::SideBySide},       {"sft", "ষত", ConjunctForm::SideBySide},
    {"nfth", "ণথ", ConjunctForm::SideBySide},     {"nfdh", "ণধ", ConjunctForm::SideBySide},
    {"sfth", "ষথ", ConjunctForm::SideBySide},     {"ktff", "কঠ", ConjunctForm::SideBySide},
    {"ktfh", "কঠ", ConjunctForm::SideBySide},     {"ptff", "পঠ", ConjunctForm::SideBySide},
    {"ptfh", "পঠ", ConjunctForm::SideBySide},     {"ltff", "লঠ", ConjunctForm::SideBySide},
    {"ltfh", "লঠ", ConjunctForm::SideBySide},     {"stff", "সঠ", ConjunctForm::SideBySide},
    {"stfh", "সঠ", ConjunctForm::SideBySide},     {"dfdff", "ডঢ", ConjunctForm::SideBySide},
    {"dfdfh", "ডঢ", ConjunctForm::SideBySide},    {"ndff", "নঢ", ConjunctForm::SideBySide},
    {"ndfh", "নঢ", ConjunctForm::SideBySide},     {"ktfrf", "ক্টড়", ConjunctForm::SideBySide},
    {"ktfrff", "ক্টঢ়", ConjunctForm::SideBySide},  {"kth", "কথ", ConjunctForm::SideBySide},
    {"ktrf", "ক্তড়", ConjunctForm::SideBySide},    {"ktrff", "ক্তঢ়", ConjunctForm::SideBySide},
    {"krf", "কড়", ConjunctForm::SideBySide},      {"krff", "কঢ়", ConjunctForm::SideBySide},
    {"khrf", "খড়", ConjunctForm::SideBySide},     {"khrff", "খঢ়", ConjunctForm::SideBySide},
    {"gggh", "জ্ঞঘ", ConjunctForm::SideBySide},    {"gdff", "গঢ", ConjunctForm::SideBySide},
    {"gdfh", "গঢ", ConjunctForm::SideBySide},     {"gdhrf", "গ্ধড়", ConjunctForm::SideBySide},
    {"gdhrff", "গ্ধঢ়", ConjunctForm::SideBySide},  {"grf", "গড়", ConjunctForm::SideBySide},
    {"grff", "গঢ়", ConjunctForm::SideBySide},     {"ghrf", "ঘড়", ConjunctForm::SideBySide},
    {"ghrff", "ঘঢ়", ConjunctForm::SideBySide},    {"ngkth", "ঙ্কথ", ConjunctForm::SideBySide},
    {"ngkrf", "ঙ্কড়", ConjunctForm::SideBySide},   {"ngkrff", "ঙ্কঢ়", ConjunctForm::SideBySide},
    {"ngghrf", "ঙ্ঘড়", ConjunctForm::SideBySide},  {"ngghrff", "ঙ্ঘঢ়", ConjunctForm::SideBySide},
    {"cchrf", "চ্ছড়", ConjunctForm::SideBySide},   {"cchrff", "চ্ছঢ়", ConjunctForm::SideBySide},
    {"tfrf", "টড়", ConjunctForm::SideBySide},     {"tfrff", "টঢ়", ConjunctForm::SideBySide},
    {"dfrf", "ডড়", ConjunctForm::SideBySide},     {"dfrff", "ডঢ়", ConjunctForm::SideBySide},
    {"rfgh", "ড়ঘ", ConjunctForm::SideBySide},     {"dffrf", "ঢড়", ConjunctForm::SideBySide},
    {"dfhrf", "ঢড়", ConjunctForm::SideBySide},    {"dffrff", "ঢঢ়", ConjunctForm::SideBySide},
    {"dfhrff", "ঢঢ়", ConjunctForm::SideBySide},   {"nfdfrf", "ণ্ডড়", ConjunctForm::SideBySide},
    {"nfdfrff", "ণ্ডঢ়", ConjunctForm::SideBySide}, {"trf", "তড়", ConjunctForm::SideBySide},
    {"trff", "তঢ়", ConjunctForm::SideBySide},     {"thrf", "থড়", ConjunctForm::SideBySide},
    {"thrff", "থঢ়", ConjunctForm::SideBySide},    {"dvrf", "দ্ভড়", ConjunctForm::SideBySide},
    {"dvrff", "দ্ভঢ়", ConjunctForm::SideBySide},   {"drf", "দড়", ConjunctForm::SideBySide},
    {"drff", "দঢ়", ConjunctForm::SideBySide},     {"dhrf", "ধড়", ConjunctForm::SideBySide},
    {"dhrff", "ধঢ়", ConjunctForm::SideBySide},    {"ntfrf", "ন্টড়", ConjunctForm::SideBySide},
    {"ntfrff", "ন্টঢ়", ConjunctForm::SideBySide},  {"ndfrf", "ন্ডড়", ConjunctForm::SideBySide},
    {"ndfrff", "ন্ডঢ়", ConjunctForm::SideBySide},  {"ntrf", "ন্তড়", ConjunctForm::SideBySide},
    {"ntrff", "ন্তঢ়", ConjunctForm::SideBySide},   {"nthrf", "ন্থড়", ConjunctForm::SideBySide},
    {"nthrff", "ন্থঢ়", ConjunctForm::SideBySide},  {"ndrf", "ন্দড়", ConjunctForm::SideBySide},
    {"ndrff", "ন্দঢ়", ConjunctForm::SideBySide},   {"ndhrf", "ন্ধড়", ConjunctForm::SideBySide},
    {"ndhrff", "ন্ধঢ়", ConjunctForm::SideBySide},  {"pth", "পথ", ConjunctForm::SideBySide},
    {"pph", "পফ", ConjunctForm::SideBySide},      {"prf", "পড়", ConjunctForm::SideBySide},
    {"prff", "পঢ়", ConjunctForm::SideBySide},     {"phrf", "ফড়", ConjunctForm::SideBySide},
    {"phrff", "ফঢ়", ConjunctForm::SideBySide},    {"bjh", "বঝ", ConjunctForm::SideBySide},
    {"brf", "বড়", ConjunctForm::SideBySide},      {"brff", "বঢ়", ConjunctForm::SideBySide},
    {"vrf", "ভড়", ConjunctForm::SideBySide},      {"vrff", "ভঢ়", ConjunctForm::SideBySide},
    {"mprf", "ম্পড়", ConjunctForm::SideBySide},    {"mprff", "ম্পঢ়", ConjunctForm::SideBySide},
    {"mbrf", "ম্বড়", ConjunctForm::SideBySide},    {"mbrff", "ম্বঢ়", ConjunctForm::SideBySide},
    {"mvrf", "ম্ভড়", ConjunctForm::SideBySide},    {"mvrff", "ম্ভঢ়", ConjunctForm::SideBySide},
    {"mrf", "মড়", ConjunctForm::SideBySide},      {"mrff", "মঢ়", ConjunctForm::SideBySide},
    {"lkh", "লখ", ConjunctForm::SideBySide},      {"lgh", "লঘ", ConjunctForm::SideBySide},
    {"shrf", "শড়", ConjunctForm::SideBySide},     {"shrff", "শঢ়", ConjunctForm::SideBySide},
    {"sfkh", "ষখ", ConjunctForm::SideBySide},     {"sfkrf", "ষ্কড়", ConjunctForm::SideBySide},
    {"sfkrff", "ষ্কঢ়", ConjunctForm::SideBySide},  {"sftfrf", "ষ্টড়", ConjunctForm::SideBySide},
    {"sftfrff", "ষ্টঢ়", ConjunctForm::SideBySide}, {"sfprf", "ষ্পড়", ConjunctForm::SideBySide},
    {"sfprff", "ষ্পঢ়", ConjunctForm::SideBySide},  {"skrf", "স্কড়", ConjunctForm::SideBySide},
    {"skrff", "স্কঢ়", ConjunctForm::SideBySide},   {"stfrf", "স্টড়", ConjunctForm::SideBySide},
    {"stfrff", "স্টঢ়", ConjunctForm::SideBySide},  {"strf", "স্তড়", ConjunctForm::SideBySide},
    {"strff", "স্তঢ়", ConjunctForm::SideBySide},   {"sprf", "স্পড়", ConjunctForm::SideBySide},
    {"sprff", "স্পঢ়", ConjunctForm::SideBySide},   {"srf", "সড়", ConjunctForm::SideBySide},
    {"srff", "সঢ়", ConjunctForm::SideBySide},     {"hrf", "হড়", ConjunctForm::SideBySide},
    {"hrff", "হঢ়", ConjunctForm::SideBySide},     {"ldh", "লধ", ConjunctForm::SideBySide},
    {"ngksh", "ঙ্কশ", ConjunctForm::SideBySide},   {"tfth", "টথ", ConjunctForm::SideBySide},
    {"dfdh", "ডধ", ConjunctForm::SideBySide},     {"lth", "লথ", ConjunctForm::SideBySide},
    {"rz", "র\u200D্য", ConjunctForm::Special},    {"kfn", "ক্ষ্ণ", ConjunctForm::Special},
    {"ksfn", "ক্ষ্ণ", ConjunctForm::Special},       {"kkhn", "ক্ষ্ণ", ConjunctForm::Special},
    {"sfn", "ষ্ণ", ConjunctForm::Special},         {"nfn", "ণ্ণ", ConjunctForm::Special},
    {"ggg", "গ্গ", ConjunctForm::Special},         {"ttf", "ট্ট", ConjunctForm::Special},
    {"ddf", "ড্ড", ConjunctForm::Special},         {"gnf", "গ্\u200Cণ", ConjunctForm::Special},
    {"ngkt", "ঙ্\u200Cক্ত", ConjunctForm::Special}, {"rfg", "ড়্\u200Cগ", ConjunctForm::Special},
    {"dg", "দ্\u200Cগ", ConjunctForm::Special},    {"dgh", "দ্\u200Cঘ", ConjunctForm::Special},
    {"lv", "ল্\u200Cভ", ConjunctForm::Special},
};

constexpr QirelEntry kReph[] = {{"rr", "র্"}, {"r", "র"}};

constexpr QirelEntry kPhala[] = {{"r", "র"}, {"z", "য"}};

constexpr QirelEntry kKar[] = {
    {"o", ""},          {"of", "অ"},       {"a", "া"},    {"af", "আ"},    {"i", "ি"},
    {"if", "ই"},        {"ii", "ী"},       {"iif", "ঈ"},  {"u", "ু"},      {"uf", "উ"},
    {"uu", "ূ"},         {"uuf", "ঊ"},      {"q", "ৃ"},     {"qf", "ঋ"},    {"e", "ে"},
    {"ef", "এ"},        {"oi", "ৈ"},       {"oif", "ঐ"},  {"w", "ো"},     {"wf", "ও"},
    {"ou", "ৌ"},        {"ouf", "ঔ"},      {"ae", "্যা"},  {"aef", "অ্যা"}, {"uff", "\u200Cু"},
    {"uuff", "\u200Cূ"}, {"qff", "\u200Cৃ"}, {"we", "োয়ে"}, {"wef", "ওয়ে"}, {"waf", "ওয়া"},
    {"wa", "োয়া"},      {"wae", "ওয়্যা"},
};

constexpr QirelEntry kDigit[] = {
    {".1", ".১"}, {".2", ".২"}, {".3", ".৩"}, {".4", ".৪"}, {".5", ".৫"},
    {".6", ".৬"}, {".7", ".৭"}, {".8", ".৮"}, {".9", ".৯"}, {".0", ".০"},
    {"1", "১"},   {"2", "২"},   {"3", "৩"},   {"4", "৪"},   {"5", "৫"},
    {"6", "৬"},   {"7", "৭"},   {"8", "৮"},   {"9", "৯"},   {"0", "০"},
};

constexpr QirelEntry kSign[] = {
    {"qq", "্"},    {"xx", "্\u200C"}, {"t/", "ৎ"},      {"x", "ঃ"},    {"ng", "ং"},
    {"ngf", "ং"},  {"/", "ঁ"},        {"//", "/"},      {"`", "`"},    {"``", "\u200C"},
    {"```", "``"}, {"~", "~"},       {"~~", "\u200D"}, {"~~~", "~~"},
};

constexpr QirelEntry kPunctuation[] = {
    {".", "।"},  {"...", "..."}, {"..", "."}, {"$", "৳"}, {"$f", "₹"}, {",,,", ",,"},
    {".f", "॥"}, {".ff", "৺"},   {"+", "+"},  {"-", "-"}, {"+f", "×"}, {"-f", "÷"},
};

constexpr QirelEntry kSemicolon[] = {{";", ""}, {";;", ";"}};

constexpr QirelEntry kYaPhalaAa[] = {{"ae", "\u200D্যা"}};

// The conjuncts seen as plain entries, built once.
std::span<const QirelEntry> conjunct_entries() {
  static const auto entries = [] {
    std::array<QirelEntry, std::size(kConjunct)> out{};
    for (std::size_t i = 0; i < out.size(); ++i)
      out[i] = {kConjunct[i].key, kConjunct[i].output};
    return out;
  }();
  return entries;
}

} // namespace

std::span<const QirelConjunct> qirel_conjuncts() {
  return kConjunct;
}

std::span<const QirelEntry> qirel_group_entries(QirelGroupId group) {
  switch (group) {
  case QirelGroupId::Vowel:
    return kVowel;
  case QirelGroupId::Consonant:
    return kConsonant;
  case QirelGroupId::Conjunct:
    return conjunct_entries();
  case QirelGroupId::Reph:
    return kReph;
  case QirelGroupId::Phala:
    return kPhala;
  case QirelGroupId::Kar:
    return kKar;
  case QirelGroupId::Digit:
    return kDigit;
  case QirelGroupId::Sign:
    return kSign;
  case QirelGroupId::Punctuation:
    return kPunctuation;
  case QirelGroupId::Semicolon:
    return kSemicolon;
  case QirelGroupId::YaPhalaAa:
    return kYaPhalaAa;
  }
  std::abort();
}

} // namespace pelkin

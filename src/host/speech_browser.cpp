#include "host/speech_browser.h"

#include <array>

#include "base/os.h"

namespace tovk::host {

std::vector<BrowserCandidate> windows_browser_candidates(const EnvLookup &env) {
  const std::string program_files = env("ProgramFiles").value_or("C:\\Program Files");
  const std::string program_files_x86 =
      env("ProgramFiles(x86)").value_or("C:\\Program Files (x86)");
  const std::optional<std::string> local_app_data = env("LOCALAPPDATA");
  // Windows paths are joined by hand: this runs (and is tested) on every platform. The
  // text is UTF-8 and becomes a path as such, not through the system code page, so that a
  // profile folder named in any language is found.
  const auto under = [](const std::string &base, std::string_view rest) {
    std::string out = base;
    if (!out.empty() && out.back() != '\\')
      out += '\\';
    out.append(rest);
    return os::path_from_utf8(out);
  };
  constexpr std::string_view chrome = "Google\\Chrome\\Application\\chrome.exe";
  constexpr std::string_view edge = "Microsoft\\Edge\\Application\\msedge.exe";
  std::vector<BrowserCandidate> out;
  out.push_back({under(program_files, chrome), "chrome"});
  out.push_back({under(program_files_x86, chrome), "chrome"});
  if (local_app_data)
    out.push_back({under(*local_app_data, chrome), "chrome"});
  out.push_back({under(program_files_x86, edge), "edge"});
  out.push_back({under(program_files, edge), "edge"});
  return out;
}

std::vector<BrowserCandidate> path_browser_candidates(std::string_view path_list) {
  constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kNames = {{
      {"chromium", "chrome"},
      {"chromium-browser", "chrome"},
      {"google-chrome", "chrome"},
      {"microsoft-edge", "edge"},
  }};
  std::vector<std::string_view> folders;
  while (true) {
    const std::size_t colon = path_list.find(':');
    if (auto folder = path_list.substr(0, colon); !folder.empty())
      folders.push_back(folder);
    if (colon == std::string_view::npos)
      break;
    path_list.remove_prefix(colon + 1);
  }
  std::vector<BrowserCandidate> out;
  for (const auto &[name, kind] : kNames)
    for (std::string_view folder : folders)
      out.push_back({std::filesystem::path(folder) / name, std::string(kind)});
  return out;
}

} // namespace tovk::host

// Runs before the interface's module so a window never flashes in the wrong theme or
// language: it applies what the last session cached in local storage.
(function () {
  try {
    var root = document.documentElement;
    var theme = null;
    var language = null;
    try {
      theme = window.localStorage.getItem("tovk_theme_cache");
      language = window.localStorage.getItem("tovk_ui_language_cache");
    } catch (storageError) {
      console.warn("Could not read the cached appearance:", storageError);
    }
    var lang = language === "bn" ? "bn" : "en";
    root.lang = lang;
    root.dir = "ltr";
    root.dataset.uiLanguage = lang;
    document.title = "Tovra \u2014 AI writing workspace";
    var dark =
      theme === "dark" ||
      (theme !== "light" &&
        typeof window.matchMedia === "function" &&
        window.matchMedia("(prefers-color-scheme: dark)").matches);
    root.classList.toggle("dark", dark);
    root.style.backgroundColor = dark ? "#30302e" : "#faf9f5";
    root.style.color = dark ? "#faf9f5" : "#141413";
  } catch (error) {
    console.error(error);
  }
})();

import type { AppSettings } from "../../lib/records";

// A saved settings record for the screen's tests.
export const SAVED: AppSettings = {
  profile_name: "Veltrin",
  groq_api_key: "gsk_abc",
  priority_order: ["polish", "humanize"],
  preview_panel: true,
  hotkey: "Alt+R",
  prompt_style: "ide",
  run_at_startup: true,
  auto_select_delay: 0.5,
  custom_prompts: { polish: "Be brief." },
  theme: "auto",
  ui_language: "en",
  quick_ask_hotkey: "Alt+Space",
  voice_hotkey: "F1",
  phonetic_hotkey: "F12",
  quick_ask_close_on_blur: true,
  show_tovk_bar: false,
  voice_primary_language: "bangla",
  show_translation_card: true,
};

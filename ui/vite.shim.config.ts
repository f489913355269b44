import { defineConfig } from "vite";
import { resolve } from "node:path";

// The bridge shim is a classic script that the host injects before any page script runs,
// so it is built on its own as one self-contained IIFE next to the page's files.
const outDir = process.env.TOVK_UI_OUT_DIR ?? "dist";

export default defineConfig({
  publicDir: false,
  build: {
    outDir: resolve(outDir, "bridge"),
    emptyOutDir: true,
    target: "safari16",
    reportCompressedSize: false,
    lib: {
      entry: resolve(import.meta.dirname, "src/bridge/inject.ts"),
      formats: ["iife"],
      name: "tovkBridgeShim",
      fileName: () => "shim.js",
    },
  },
});

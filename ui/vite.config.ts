/// <reference types="vitest/config" />
import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";
import { resolve } from "node:path";

// The native build passes its own output folder; files keep stable names (no hashes)
// because they are compiled into the binary and served from there, never cached by a CDN.
const outDir = process.env.TOVK_UI_OUT_DIR ?? "dist";

export default defineConfig({
  plugins: [react(), tailwindcss()],
  base: "/",
  build: {
    outDir: resolve(outDir),
    emptyOutDir: true,
    target: "safari16",
    // No preload links: adding one per dependency of each screen fetched took the start's
    // longest task tens of milliseconds; a module's imports are fetched as it is read anyway,
    // from the program itself.
    modulePreload: false,
    assetsInlineLimit: 0,
    reportCompressedSize: false,
    rollupOptions: {
      output: {
        entryFileNames: "assets/[name].js",
        chunkFileNames: "assets/[name].js",
        assetFileNames: "assets/[name][extname]",
        // React's and the router's code in files of their own: the browser compiles each file
        // as it arrives, so the page's first script no longer compiles all of it in one task.
        manualChunks(id) {
          if (id.includes("/node_modules/react-dom/") || id.includes("/node_modules/scheduler/")) return "react-dom";
          if (id.includes("/node_modules/react-router/")) return "router";
        },
      },
    },
  },
  test: {
    environment: "jsdom",
    globals: true,
    setupFiles: ["./src/test-setup.ts"],
    include: ["src/**/*.test.{ts,tsx}"],
  },
});

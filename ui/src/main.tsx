import { MotionConfig } from "motion/react";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { HashRouter } from "react-router";
import { AppRoutes, preloadScreenAt } from "./app";
import { AppearanceSync } from "./appearance-sync";
import { cn } from "./lib/cn";
import "./styles/index.css";

const root = document.getElementById("root");
if (!root) throw new Error("The page has no root element.");

const mount = root;

function render() {
  createRoot(mount).render(
    <StrictMode>
      <MotionConfig reducedMotion="user">
        <HashRouter>
          <AppearanceSync />
          <AppRoutes />
        </HashRouter>
      </MotionConfig>
    </StrictMode>,
  );
}

// The class merger builds its tables at its first call: in a task of its own while the
// screen's code is fetched, not inside the first render.
setTimeout(() => cn("p-0", "p-1"), 0);

// The first frame already shows the window's screen: its code is fetched before the first
// render (a failed fetch still renders, and the screen tries again).
void preloadScreenAt(window.location.hash).finally(render);

import { MotionConfig } from "motion/react";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { HashRouter } from "react-router";
import { AppRoutes } from "./app";
import { AppearanceSync } from "./appearance-sync";
import "./styles/index.css";

const root = document.getElementById("root");
if (!root) throw new Error("The page has no root element.");

createRoot(root).render(
  <StrictMode>
    <MotionConfig reducedMotion="user">
      <HashRouter>
        <AppearanceSync />
        <AppRoutes />
      </HashRouter>
    </MotionConfig>
  </StrictMode>,
);

import { Route, Routes } from "react-router";
import { PlaceholderScreen } from "./screens/placeholder-screen";
import { WINDOW_SCREENS } from "./windows";

// The route table. There is deliberately no catch-all: an unknown route shows nothing.
export function AppRoutes() {
  return (
    <Routes>
      {WINDOW_SCREENS.map((screen) => (
        <Route key={screen.label} path={screen.path} element={<PlaceholderScreen screen={screen} />} />
      ))}
    </Routes>
  );
}

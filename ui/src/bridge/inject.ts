// Entry of the injected bridge script (built on its own as an IIFE).
import { installShim } from "./shim";

installShim(window);

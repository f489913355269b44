// What a window's store needs from outside: the native commands, checked against the
// command table, its events, and the clock. Tests pass their own.
import {
  invokeCommand,
  listen as nativeListen,
  type CommandArgs,
  type CommandName,
  type CommandResult,
  type EventMap,
} from "../lib/native";

export type Invoke = <K extends CommandName>(cmd: K, args?: CommandArgs<K>) => Promise<CommandResult<K>>;

export interface StoreDeps {
  invoke: Invoke;
  // Backend events; outside the program (and when left out) nothing is delivered.
  listen?: <E extends keyof EventMap>(event: E, handler: (payload: EventMap[E]) => void) => () => void;
  now: () => number;
  random?: () => number;
}

export const defaultDeps: StoreDeps = {
  invoke: invokeCommand,
  listen: nativeListen,
  now: () => Date.now(),
};

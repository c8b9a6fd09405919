// Types of the ostrel package: the Ostrel UCI chess engine as WebAssembly.

/** How the engine gets its commands: 'shared' (shared memory: "stop",
 * "ponderhit" and "isready" reach a running search) or 'messages' (no
 * shared memory: commands wait for the running search, "stop" restarts the
 * engine in a fresh worker). */
export type EngineMode = 'shared' | 'messages';

export interface EngineOptions {
  /** 'auto' (the default) takes shared memory where it can be had. */
  mode?: EngineMode | 'auto';
  /** The folder that holds ostrel.js, ostrel.wasm and ostrel-worker.js: a
   * URL, or in node a path. Default: beside the package's own module. */
  base?: string | URL;
  /** How long the engine may take to start, in ms (default 30000), before createEngine() is rejected. */
  startMs?: number;
}

export interface AnalyseLimits {
  /** Plies to search to. */
  depth?: number;
  /** Nodes to search, at most (checked every 4096 nodes). */
  nodes?: number;
  /** Milliseconds to search. */
  movetime?: number;
  /** Search until stop() (the default when no other limit is given). */
  infinite?: boolean;
}

/** A score from the point of view of the side to move. */
export interface Score {
  /** Centipawns. */
  cp?: number;
  /** Moves to mate; negative when the side to move is mated. */
  mate?: number;
  /** Present when the score is only a bound. */
  bound?: 'lower' | 'upper';
}

export interface Analysis {
  /** The move in long algebraic notation (e2e4, e7e8q), "0000" with no legal move. */
  bestmove: string;
  /** The reply it expects, or null. */
  ponder: string | null;
  /** The score of the best line last reported (its "multipv 1" line when several are asked for), or null when none was. */
  score: Score | null;
  /** The principal variation, long algebraic. */
  pv: string[];
  depth?: number;
  nodes?: number;
  /** The last "info" line of the best line, as printed. */
  info: string | null;
}

export interface Engine {
  readonly mode: EngineMode;
  /** Calls listener with every line the engine prints; returns a function
   * that removes it. */
  onLine(listener: (line: string) => void): () => void;
  /** Sends one UCI command line ("uci", "isready", "setoption name Hash value 64", ...). */
  send(line: string): void;
  /** Searches a position (FEN, or "startpos", optionally followed by
   * " moves e2e4 e7e5 ...") and resolves with the result. Calls run one
   * after another. */
  analyse(fen: string, limits?: AnalyseLimits): Promise<Analysis>;
  /** Ends the running search early; its result still comes. */
  stop(): void;
  /** Ends the engine and its worker at once. */
  terminate(): void;
}

/** Starts an engine in a worker (a node worker thread or a Web Worker) and
 * resolves when it is ready for commands. */
export function createEngine(options?: EngineOptions): Promise<Engine>;

/** 'shared' where this context may have shared memory, otherwise 'messages'. */
export function bestMode(): EngineMode;

// Types of layers.js, which ESLint's configuration loads as plain JavaScript.
export declare const LAYERS: Readonly<Record<string, readonly string[]>>;
export declare const OUTSIDE_LAYERS: readonly string[];

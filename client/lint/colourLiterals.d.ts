// Types of colourLiterals.js, which the lint step runs as plain JavaScript under Node.
export declare function colourLiterals(text: string): string[];

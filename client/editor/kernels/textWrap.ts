// Callout text wrapping: lines break at line breaks, then between words while the measured width
// fits; a word wider than the limit breaks between characters. Empty lines stay.

export function wrapText(text: string, limit: number, measure: (s: string) => number): string[] {
  const out: string[] = [];
  for (const paragraph of text.split('\n')) {
    if (paragraph === '') {
      out.push('');
      continue;
    }
    let line = '';
    for (const word of paragraph.split(' ')) {
      const candidate = line === '' ? word : `${line} ${word}`;
      if (measure(candidate) <= limit) {
        line = candidate;
        continue;
      }
      if (line !== '') out.push(line);
      line = '';
      if (measure(word) <= limit) {
        line = word;
        continue;
      }
      for (const ch of word) {
        if (line !== '' && measure(line + ch) > limit) {
          out.push(line);
          line = '';
        }
        line += ch;
      }
    }
    out.push(line);
  }
  return out;
}

// The client's own copies of the Nanum fonts (copied from Debian's packages at build time and
// served under /fonts/), for canvas text and PDF labels.
export const KOREAN_FONT_URL = '/fonts/NanumGothic-Regular.ttf';
export const MONO_FONT_URL = '/fonts/NanumGothicCoding-Regular.ttf';

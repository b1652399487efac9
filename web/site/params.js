// The page's query parameters, checked as the command line checks its options: a value the
// page does not take, an unknown parameter or one given twice stops the page with a message
// naming it and what it takes; nothing starts on a default in its place. A parameter left out
// takes its default.
const CLOCK = /^(\d\d):(\d\d):(\d\d)$/;
const oneOf = (...values) => (text) => (values.includes(text) ? text : undefined);

export const PARAMETERS = {
  app: { takes: 'kav or pemblo', read: oneOf('kav', 'pemblo'), otherwise: 'kav' },
  lang: { takes: 'en or ru', read: oneOf('en', 'ru'), otherwise: 'en' },
  // The time of day at start; left out: this computer's.
  clock: {
    takes: 'a time of day HH:MM:SS, 00:00:00 to 23:59:59',
    read(text) {
      const [h, m, s] = (CLOCK.exec(text) ?? []).slice(1).map(Number);
      return h < 24 && m < 60 && s < 60 ? [h, m, s] : undefined;
    },
    otherwise: null,
  },
  // virtual: the phone's clock stands still, as in headless runs, so that screens repeat.
  time: { takes: 'real or virtual', read: oneOf('real', 'virtual'), otherwise: 'real' },
  // Left out: what fits the window.
  zoom: {
    takes: 'a whole number from 1 to 16',
    read: (text) => (/^\d{1,2}$/.test(text) && text >= 1 && text <= 16 ? Number(text) : undefined),
    otherwise: 0,
  },
};

// { values: { app, lang, clock, time, zoom }, problems: [text, ...] } for a query string.
export function readParameters(search) {
  const query = new URLSearchParams(search);
  const values = {}, problems = [];
  for (const [name, { otherwise }] of Object.entries(PARAMETERS)) values[name] = otherwise;
  for (const name of new Set(query.keys())) {
    const parameter = PARAMETERS[name];
    const given = query.getAll(name);
    if (!parameter) {
      problems.push(`?${name} is no parameter of this page (it takes ${Object.keys(PARAMETERS).join(', ')})`);
    } else if (given.length > 1) {
      problems.push(`?${name} is given ${given.length} times: give it once (${parameter.takes})`);
    } else if ((values[name] = parameter.read(given[0])) === undefined) {
      problems.push(`?${name}=${given[0]}: ${name} takes ${parameter.takes}`);
    }
  }
  return { values, problems };
}

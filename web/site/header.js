// The page's header: the program's link marked as the page shown, and the language, which
// reloads the page in the language chosen.
export function showHeader({ app, lang }, { links, language }) {
  if (app) links[app]?.setAttribute('aria-current', 'page');
  language.value = lang ?? 'en';
  language.onchange = () => {
    const params = new URLSearchParams(location.search);
    params.set('lang', language.value);
    location.search = params.toString();
  };
}

// The node runner sees the host's environment (XDG_DATA_HOME and HOME for the default
// directory), as a native program would, and finds the editor's font that the build cut
// from Unifont beside the page (PHONE_WEB_FONT names another).
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  for (var name in process.env) ENV[name] = process.env[name];
  if (!ENV['PHONE_WEB_FONT'])
    ENV['PHONE_WEB_FONT'] = require('path').join(__dirname, '..', 'site', 'unifont.hex');
});

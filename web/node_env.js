// The node runner sees the host's environment (XDG_DATA_HOME and HOME for the default
// directory, PHONE_WEB_FONT), as a native program would.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  for (var name in process.env) ENV[name] = process.env[name];
});

-- wrk: signed score submissions, going round the installs of $SCORES (body, a tab, signature).
local bodies = {}
for line in io.lines(os.getenv("SCORES")) do
  local body, signature = line:match("^(.-)\t(.*)$")
  bodies[#bodies + 1] = {body, signature}
end
local at = 0
function setup(thread)
  at = at + 1
  thread:set("start", at)
end
function request()
  start = (start or 0) % #bodies + 1
  local b = bodies[start]
  return wrk.format("POST", nil, {
    ["Content-Type"] = "application/json",
    ["X-Tipbox-Signature"] = b[2],
  }, b[1])
end

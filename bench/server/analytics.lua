-- wrk: analytics batches of 20 lines, each under a key of its own (thread id and a counter).
-- `id` is a global: setup() sets it in each thread's own state (a local would stay 0 there).
local counter = 0
local threads = 0
local lines = {}
for i = 1, 20 do
  lines[i] = '{"time":"2026-12-23T04:26:40.000Z","kind":"design","name":"event_' .. i .. '"}'
end
local body = table.concat(lines, "\n") .. "\n"
function setup(thread)
  threads = threads + 1
  thread:set("id", threads)
end
function request()
  counter = counter + 1
  return wrk.format("POST", nil, {
    ["Idempotency-Key"] = string.format("bench-%d-%012d-%s", id, counter, tostring(os.time())),
    ["X-Tipbox-Install"] = os.getenv("INSTALL"),
    ["Content-Type"] = "application/x-ndjson",
  }, body)
end

-- What the Ardour session scripts of the host suites share, loaded with
-- dofile(os.getenv("ARDOUR_LUA") .. "/session.lua").
local session = {}

-- The session's folder (SESSION_DIR), with the Dummy backend chosen.
function session.folder()
  local folder = os.getenv("SESSION_DIR")
  assert(AudioEngine:set_backend("None (Dummy)", "", ""), "no Dummy backend")
  return folder
end

-- A sine generator, then the plug-in found by `id` of `type`, on `route`:
-- the gate, returned.
function session.add_gate(s, route, id, type)
  local sine = ARDOUR.LuaAPI.new_luaproc(s, "SinGen")
  assert(not sine:isnil(), "no sine generator")
  route:add_processor_by_index(sine, 0, nil, true)
  local gate = ARDOUR.LuaAPI.new_plugin(s, id, type, "")
  assert(not gate:isnil(), "Ardour does not find Tessarel")
  route:add_processor_by_index(gate, 1, nil, true)
  return gate
end

-- The controls the calling suite checks: "control NAME = VALUE" lines.
function session.print_controls(gate)
  for _, control in ipairs({{"rate", 1}, {"link", 5}, {"gate_4", 10}, {"gate_5", 11}, {"gate_6", 12}}) do
    print(string.format("control %s = %g", control[1], ARDOUR.LuaAPI.get_processor_param(gate, control[2])))
  end
end

-- A range of 4 s. Ardour's Lua has no session range setter: a range marker,
-- turned into the session range in the saved file by the calling script.
function session.add_range(s)
  s:locations():add_range(Temporal.timepos_t(0), Temporal.timepos_t(48000 * 4))
end

function session.save_and_close(s, what)
  s:save_state("", false, false, false, false, false)
  close_session()
  print("session " .. what)
end

return session

-- Loads the session, prints the gate's parameters as the reloaded session
-- holds them, and saves it again. Usage: ardour7-lua check_session.lua
local folder = os.getenv("SESSION_DIR")
assert(AudioEngine:set_backend("None (Dummy)", "", ""), "no Dummy backend")
local s = load_session(folder, "gate")
assert(s, "could not load the session")
local track = s:route_by_name("Gate Track")
assert(not track:isnil(), "no Gate Track")
local gate = track:nth_plugin(1)
assert(not gate:isnil(), "no plug-in after the generator")
for _, control in ipairs({{"rate", 1}, {"link", 5}, {"gate_4", 10}, {"gate_5", 11}, {"gate_6", 12}}) do
  print(string.format("control %s = %g", control[1], ARDOUR.LuaAPI.get_processor_param(gate, control[2])))
end
s:save_state("", false, false, false, false, false)
close_session()
print("session checked")

-- Loads the session, chooses the factory program "Emphatic" through
-- Ardour's presets and prints the gate's parameters after it; the session
-- is not saved. Usage: ardour7-lua load_preset.lua (SESSION_DIR in the
-- environment)
local folder = os.getenv("SESSION_DIR")
assert(AudioEngine:set_backend("None (Dummy)", "", ""), "no Dummy backend")
local s = load_session(folder, "gate")
assert(s, "could not load the session")
local track = s:route_by_name("Gate Track")
assert(not track:isnil(), "no Gate Track")
local gate = track:nth_plugin(1)
assert(not gate:isnil(), "no plug-in after the generator")
local plugin = gate:to_insert():plugin(0)
local preset = plugin:preset_by_label("Emphatic")
assert(preset, "Ardour lists no factory program Emphatic")
print("preset " .. preset.uri)
assert(plugin:load_preset(preset), "Ardour could not load the factory program")
os.execute("sleep 1")
for _, control in ipairs({{"rate", 1}, {"link", 5}, {"gate_6", 12}, {"gate_7", 13}, {"gate_8", 14},
                          {"gate_13", 19}, {"gate_15", 21}, {"gate_16", 22}}) do
  print(string.format("control %s = %g", control[1], ARDOUR.LuaAPI.get_processor_param(gate, control[2])))
end
close_session()
print("preset loaded")

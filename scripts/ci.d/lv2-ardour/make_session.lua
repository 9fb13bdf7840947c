-- A session with one audio bus: a sine generator, then Tessarel with the
-- factory preset "Vanilla-1" and one step changed by hand (gate 5 on), and
-- a range of 4 s. Usage: ardour7-lua make_session.lua (SESSION_DIR and
-- ARDOUR_LUA in the environment)
local session = dofile(os.getenv("ARDOUR_LUA") .. "/session.lua")
local folder = session.folder()
local s = create_session(folder, "gate", 48000)
assert(s, "could not create the session")
local bus = s:new_audio_route(2, 2, nil, 1, "Gate Bus", ARDOUR.PresentationInfo.Flag.AudioBus,
                              ARDOUR.PresentationInfo.max_order):front()
local gate = session.add_gate(s, bus, "urn:velmora-audio:tessarel", ARDOUR.PluginType.LV2)
local plugin = gate:to_insert():plugin(0)
local preset = plugin:preset_by_label("Vanilla-1")
assert(preset, "no preset Vanilla-1")
assert(plugin:load_preset(preset), "the preset did not load")
assert(ARDOUR.LuaAPI.set_processor_param(gate, 11, 1.0), "could not set gate_5") -- control 11: gate_5
session.add_range(s)
session.save_and_close(s, "made")

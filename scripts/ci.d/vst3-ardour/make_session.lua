-- A session with one audio track: a sine generator, then Tessarel (VST3)
-- with a four-on, four-off pattern and one step changed by hand (gate 5
-- on), and a range of 4 s. Usage: ardour7-lua make_session.lua (SESSION_DIR
-- and ARDOUR_LUA in the environment)
local session = dofile(os.getenv("ARDOUR_LUA") .. "/session.lua")
local folder = session.folder()
local s = create_session(folder, "gate", 48000)
assert(s, "could not create the session")
local track = s:new_audio_track(2, 2, nil, 1, "Gate Track", ARDOUR.PresentationInfo.max_order,
                                ARDOUR.TrackMode.Normal, true):front()
assert(track, "no track")
local gate = session.add_gate(s, track, "Tessarel", ARDOUR.PluginType.VST3)
-- Parameters by their VST3 ids (= VST 2.4 indexes), in plain values as
-- Ardour shows them: Rate 6 (1/16), Link on, gates 1-4 on, 5-8 off, ...
-- (the pattern of the factory program "Vanilla-1"), then gate 5 on by hand.
-- (By hand, not through Ardour's presets: load_preset.lua tests those.)
assert(ARDOUR.LuaAPI.set_processor_param(gate, 1, 6), "could not set Rate")
assert(ARDOUR.LuaAPI.set_processor_param(gate, 5, 1), "could not set Link")
for step = 0, 31 do
  assert(ARDOUR.LuaAPI.set_processor_param(gate, 7 + step, (step % 8) < 4 and 1 or 0), "could not set a gate")
end
assert(ARDOUR.LuaAPI.set_processor_param(gate, 11, 1), "could not set Gate 5") -- parameter 11: gate 5
-- The values reach the plug-in with the next processing cycles: let the
-- engine run a moment before the session is saved.
os.execute("sleep 1")
session.print_controls(gate)
session.add_range(s)
session.save_and_close(s, "made")

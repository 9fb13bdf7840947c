-- Loads the session, prints the gate's controls as the reloaded session
-- holds them, and saves it again. Usage: ardour7-lua check_session.lua
-- (SESSION_DIR, ARDOUR_LUA and GATE_ROUTE, the route the gate is on, in the
-- environment)
local session = dofile(os.getenv("ARDOUR_LUA") .. "/session.lua")
local folder = session.folder()
local s = load_session(folder, "gate")
assert(s, "could not load the session")
local name = os.getenv("GATE_ROUTE")
local route = s:route_by_name(name)
assert(not route:isnil(), "no " .. name)
local gate = route:nth_plugin(1)
assert(not gate:isnil(), "no plug-in after the generator")
session.print_controls(gate)
session.save_and_close(s, "checked")

# The peer's scene, built in code: a board of 18 tiles on a sea, a 1x1x2 block rolling right
# and left the whole time, islands with trees around, and a HUD with text. It logs the first
# presented frame and the median frame as the game does, then quits.
extends Spatial

const TILE_ROWS = [
	"..XXX.",
	".XXXXX",
	"XXXX..",
	".XXX..",
	"..XXX.",
]
const ROLL_SECONDS = 0.25

var frames_wanted = 150
var frame_ms = []
var last_usec = 0
var presented = 0

var block
var pivot
var rolling_right = true
var roll_t = 0.0
var rolls = 0
var block_cell = Vector3(1.0, 0.0, 2.0)
var moves_label

func material(color):
	var m = SpatialMaterial.new()
	m.albedo_color = color
	m.roughness = 0.9
	return m

func box(size, color, at):
	var mesh = CubeMesh.new()
	mesh.size = size
	var node = MeshInstance.new()
	node.mesh = mesh
	node.material_override = material(color)
	node.translation = at
	return node

func tree(at):
	var trunk = CylinderMesh.new()
	trunk.top_radius = 0.12
	trunk.bottom_radius = 0.16
	trunk.height = 1.0
	trunk.radial_segments = 8
	var t = MeshInstance.new()
	t.mesh = trunk
	t.material_override = material(Color(0.45, 0.3, 0.18))
	t.translation = at + Vector3(0, 0.5, 0)
	add_child(t)
	var crown = SphereMesh.new()
	crown.radius = 0.6
	crown.height = 1.2
	crown.radial_segments = 12
	crown.rings = 6
	var c = MeshInstance.new()
	c.mesh = crown
	c.material_override = material(Color(0.2, 0.55, 0.25))
	c.translation = at + Vector3(0, 1.3, 0)
	add_child(c)

func island(at, radius, trees):
	var sand = CylinderMesh.new()
	sand.top_radius = radius
	sand.bottom_radius = radius * 1.2
	sand.height = 0.6
	sand.radial_segments = 20
	var s = MeshInstance.new()
	s.mesh = sand
	s.material_override = material(Color(0.93, 0.85, 0.6))
	s.translation = at
	add_child(s)
	for i in range(trees):
		var a = TAU * i / trees
		tree(at + Vector3(cos(a) * radius * 0.5, 0.3, sin(a) * radius * 0.5))

func _ready():
	var env_frames = OS.get_environment("PEER_FRAMES")
	if env_frames != "" and int(env_frames) > 0:
		frames_wanted = int(env_frames)
	OS.vsync_enabled = false
	Engine.target_fps = 0

	var env = Environment.new()
	env.background_mode = Environment.BG_COLOR
	env.background_color = Color(0.55, 0.78, 0.93)
	env.ambient_light_color = Color(0.6, 0.65, 0.7)
	env.ambient_light_energy = 0.6
	var we = WorldEnvironment.new()
	we.environment = env
	add_child(we)

	var sun = DirectionalLight.new()
	sun.rotation_degrees = Vector3(-55, -30, 0)
	sun.light_energy = 0.9
	add_child(sun)

	var cam = Camera.new()
	cam.fov = 50
	cam.translation = Vector3(3.0, 17.0, 13.0)
	add_child(cam)
	cam.look_at(Vector3(3.0, 0.0, 1.5), Vector3.UP)
	cam.current = true

	var sea = PlaneMesh.new()
	sea.size = Vector2(120, 120)
	var s = MeshInstance.new()
	s.mesh = sea
	s.material_override = material(Color(0.1, 0.33, 0.66))
	s.translation = Vector3(3, -1.2, 2)
	add_child(s)

	for z in range(TILE_ROWS.size()):
		var row = TILE_ROWS[z]
		for x in range(row.length()):
			if row[x] == "X":
				add_child(box(Vector3(0.96, 0.2, 0.96), Color(0.85, 0.82, 0.75), Vector3(x, -0.1, z)))

	island(Vector3(-3.5, -0.8, -4.5), 1.6, 3)
	island(Vector3(9.5, -0.8, -3.5), 1.8, 3)
	island(Vector3(-3.0, -0.8, 8.0), 1.4, 2)
	island(Vector3(9.0, -0.8, 8.5), 1.6, 3)
	island(Vector3(3.0, -0.8, -8.0), 2.0, 4)
	island(Vector3(-4.5, -0.8, 2.0), 1.2, 2)
	island(Vector3(10.5, -0.8, 2.5), 1.3, 2)
	island(Vector3(3.5, -0.8, 10.5), 1.5, 3)

	pivot = Spatial.new()
	add_child(pivot)
	block = box(Vector3(1, 2, 1), Color(0.85, 0.35, 0.2), Vector3.ZERO)
	pivot.add_child(block)
	place_block()

	var hud = CanvasLayer.new()
	add_child(hud)
	var data = DynamicFontData.new()
	data.font_path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
	var font = DynamicFont.new()
	font.font_data = data
	font.size = 40
	var bar = ColorRect.new()
	bar.color = Color(0, 0, 0, 0.35)
	bar.rect_position = Vector2(0, 0)
	bar.rect_size = Vector2(540, 90)
	hud.add_child(bar)
	var title = Label.new()
	title.text = "Level 3"
	title.add_font_override("font", font)
	title.rect_position = Vector2(20, 20)
	hud.add_child(title)
	moves_label = Label.new()
	moves_label.add_font_override("font", font)
	moves_label.rect_position = Vector2(330, 20)
	moves_label.text = "Moves 0"
	hud.add_child(moves_label)

	VisualServer.connect("frame_post_draw", self, "_on_frame_drawn")

# The block stands on block_cell; a roll turns it about the bottom edge on the side it goes to.
func place_block():
	var side = 0.5 if rolling_right else -0.5
	pivot.transform = Transform(Basis(), block_cell + Vector3(side, 0, 0))
	block.transform = Transform(Basis(), Vector3(-side, 1.0, 0))

func _process(delta):
	roll_t += 1.0 / 60.0
	var angle = min(roll_t / ROLL_SECONDS, 1.0) * PI / 2
	pivot.rotation = Vector3(0, 0, -angle if rolling_right else angle)
	if roll_t >= ROLL_SECONDS:
		roll_t = 0.0
		rolls += 1
		moves_label.text = "Moves %d" % rolls
		rolling_right = not rolling_right
		place_block()

func _on_frame_drawn():
	var now = OS.get_ticks_usec()
	presented += 1
	if presented == 1:
		print("first frame presented %.1f ms after start" % (now / 1000.0))
	else:
		frame_ms.append((now - last_usec) / 1000.0)
	last_usec = now
	if presented >= frames_wanted:
		var sorted = frame_ms.duplicate()
		sorted.sort()
		var median = sorted[sorted.size() / 2] if sorted.size() > 0 else 0.0
		var slowest = sorted[sorted.size() - 1] if sorted.size() > 0 else 0.0
		var shot = OS.get_environment("PEER_SHOT")
		if shot != "":
			var image = get_viewport().get_texture().get_data()
			image.flip_y()
			image.save_png(shot)
		print("%d frames drawn (median %.2f ms, slowest %.2f ms)" % [presented, median, slowest])
		VisualServer.disconnect("frame_post_draw", self, "_on_frame_drawn")
		get_tree().quit()

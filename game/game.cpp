// Game library entry: registration of every game behaviour lives next to each class.

// Placeholder until the editor window lands.

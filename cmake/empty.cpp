// Placeholder for a folder whose modules are not written yet.

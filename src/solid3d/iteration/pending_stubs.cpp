// Placeholders for routines of the equilibrium iteration not yet written:
// none are left.

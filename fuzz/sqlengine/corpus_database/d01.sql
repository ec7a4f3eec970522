SELECT TOP 2 Pasta, Emissora & ' - ' & Cidade AS Nome FROM [Cadastro de Clandestinas] WHERE Emissora LIKE '%á%' OR Cidade LIKE 'a%' ORDER BY Emissora DESC, Pasta
